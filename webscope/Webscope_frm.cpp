/*
 * Answers a web request with one HTML page: a database list, a table list and the rows of the
 * chosen table. ShowTable first reads the request's fields, connects and opens the select; only
 * then is the template expanded, and its tags call back into PageProducer1HTMLTag. Session,
 * current database, table and sort order pass between these steps as members, so the order of the
 * steps matters. Program_Trace grows along the way and is shown when something fails, while
 * FStatus collects outcomes and is applied to the response last.
 */
#include "Webscope_frm.h"

#include "Catalogue.h"
#include "CatalogueTypes.h"
#include "DBErrors.h"
#include "Firebird_Location_DM.h"
#include "SelectBuilder.h"
#include "Web_Tools.h"
#include "ktCommon.h"

#include <algorithm>

namespace webscope {
namespace {

const char* const CRLF = "\r\n";

// The names after the hash signs must match those PageProducer1HTMLTag compares; a tag it does not
// know puts a "not implemented" text on the page. The list parameters of the string_list tags also
// become the names of the form fields that ShowRequestedTable reads.
const TStringList& PageTemplate()
{
    static const TStringList lines{
        "<html>",
        "<head>",
        "<meta charset=\"utf-8\">",
        "<title>Firebird tables</title>",
        "",
        "<#Button_OnClick xform=\"Select_Table\">",
        "</head>",
        "<body>",
        "",
        "<!frameset>",
        "<form method=\"POST\"",
        "      action=\"Webscope.exe\" // Name of action path",
        "      xid=\"Select_Table\" xname=\"Select_Table\"",
        "      id=\"xx\" name=\"xx\"",
        "      xtarget=\"Select_Port\"",
        "      >",
        "",
        "<input type=\"hidden\" name=\"Pressed_Button\" value=\"\" >",
        "<#Current_Table_Order>",
        "",
        "<!frame>",
        "<#string_list List=Databases OnChange=\"submit()\">",
        "<#string_list List=tables    OnChange=\"submit()\">",
        "",
        "<p>",
        "<!frame>",
        "<#table>",
        "",
        "</form>",
        "<!/frameset>",
        "</body>",
        "</html>",
    };
    return lines;
}

// Relies on names defined elsewhere: xx is the form in PageTemplate, Pressed_Button its hidden
// field, and Button_Clicked is what the title buttons from DataSetTableProducer1FormatCell call.
// Rename them together.
const TStringList& ButtonScript()
{
    static const TStringList lines{
        "<script language=\"javascript\">",
        "<!--",
        "function Button_Clicked(Button_ID)",
        "{",
        "  xx.Pressed_Button.value =  Button_ID;",
        "  xx.submit();",
        "}",
        "// -->",
        "</script>",
    };
    return lines;
}

// Tells whether a name would be misread in a comma-separated list. An empty name needs quotes to
// be seen at all. The cast keeps bytes from 128 up out of the control character test, so UTF-8
// letters alone do not cause quoting.
bool NeedsQuotes(const std::string& name)
{
    if (name.empty())
        return true;
    for (char c : name) {
        auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code == 127 || c == ',' || c == '"')
            return true;
    }
    return false;
}

// With a double quote as quote, a"b becomes a""b, so a quote inside a quoted name does not end it.
std::string Doubled(const std::string& text, char quote)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    return result;
}

template <typename TNames> bool Holds(const TNames& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Rethrows the stored exception because its type can only be told by a handler. A database error
// is judged by its message; whatever is neither that nor a malformed request counts as Failed.
TOutcome OutcomeOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EWebRequestError&) {
        return TOutcome::Malformed;
    } catch (const EDatabaseError& e) {
        return OutcomeOfDatabaseError(e.what());
    } catch (...) {
        return TOutcome::Failed;
    }
}

} // namespace

// The names A, B C and D"E give A,"B C","D""E".
std::string CommaText(const TStringList& Names)
{
    std::string text;
    for (int i = 0; i < Names.Count(); ++i) {
        const std::string& name = Names.Strings(i);
        if (i > 0)
            text += ',';
        text += NeedsQuotes(name) ? "\"" + Doubled(name, '"') + "\"" : name;
    }
    return text;
}

// The callbacks capture this, so they are valid only while the module stays at the address where
// it was built.
TWebModule1::TWebModule1(TSessionKeeper* Keeper) : FSessionLifetime(Keeper)
{
    Actions.push_back({"WebActionItem_ShowTable", "/z", true, [this](TWebRequest& q, TWebResponse& r, bool& h) {
                           WebModule1WebActionItem_ShowTableAction(q, r, h);
                       }});
    PageProducer1.HTMLDoc = PageTemplate();
    PageProducer1.OnHTMLTag = [this](TPageProducer& s, TTag t, const std::string& n, const TStringList& p,
                                     TTextPieces& r) { PageProducer1HTMLTag(s, t, n, p, r); };
    PageProducer_ButtonEvent.HTMLDoc = ButtonScript();
    DataSetTableProducer1.Border = 1;
    DataSetTableProducer1.OnCreateContent = [this](TDataSetTableProducer& s, bool& c) {
        DataSetTableProducer1CreateContent(s, c);
    };
    DataSetTableProducer1.OnFormatCell = [this](TDataSetTableProducer& s, int row, int column, TCellAttributes& a,
                                                std::string& data) {
        DataSetTableProducer1FormatCell(s, row, column, a, data);
    };
    WebModuleCreate();
}

TWebModule1::~TWebModule1()
{
    WebModuleDestroy();
}

void TWebModule1::WebModuleCreate()
{
    Program_Trace += "<br>{WebModuleCreate}\r\n";
    Settings = TWebscopeSettings::ReadBesideProgram();
    Current_Database.clear();
    Child_DataModule = TSessionLifetime::NewSession();
    // A raw pointer into the session: whoever replaces Child_DataModule must set it again, as
    // TakeKeptSession does.
    DataSetTableProducer1.DataSet = Child_DataModule->IBQuery_Basic.get();
    Database_List = std::make_unique<TStringList>();
    Table_List = std::make_unique<TStringList>();
    Firebird_Location().ktINI_File1->ReadSection("Databases", *Database_List);
}

void TWebModule1::WebModuleDestroy()
{
    Program_Trace += "<br>{WebModuleDestroy}\r\n";
    // Cleared before the session is handed over, so that the producer is not left pointing at a
    // query the module no longer owns.
    DataSetTableProducer1.DataSet = nullptr;
    FSessionLifetime.End(std::move(Child_DataModule));
    Database_List.reset();
    Table_List.reset();
}

bool TWebModule1::Connected() const
{
    return Child_DataModule->IBDatabase_Basic->Connected();
}

void TWebModule1::WebModule1WebActionItem_ShowTableAction(TWebRequest& Request, TWebResponse& Response,
                                                          bool& Handled)
{
    Program_Trace += "<br>{WebModule1WebActionItem_ShowTableAction}\r\n";
    try {
        ShowTable(Request);
        // Expanding the template runs the tag handlers, which use the query ShowTable opened. If
        // either step throws, this SetContent is not reached and the handler below answers with
        // the trace.
        Response.SetContent(PageProducer1.Content());
    } catch (const ETextSpillError&) {
        throw; // a page that is not whole is not sent
    } catch (...) {
        // Database errors inside a tag are framed there and do not arrive here; this takes
        // failures of ShowTable and other exceptions from the expansion.
        FStatus.Note(OutcomeOf(std::current_exception()));
        Program_Trace += "<ul><li>Exception - Most likely do to a Delphi 5 IBX design problem\r\n</ul> \r\n";
        Response.AppendContent(Program_Trace);
    }
    // Runs after a built page as well as after a failed one, so a page without a connection still
    // tells the reason.
    try {
        if (!Connected()) {
            Response.AppendContent(NotConnectedWarning());
            Response.AppendContent(Program_Trace);
        }
    } catch (const ETextSpillError&) {
        throw;
    } catch (...) {
        // The warning is a courtesy; the page already stands.
    }
    // Comes last because ShowTable, the tags and the handler above may each note an outcome.
    FStatus.ApplyTo(Response);
    Handled = true;
}

void TWebModule1::ShowTable(TWebRequest& Request)
{
    // Starts paging afresh for the request, before ShowRequestedTable reads the page fields into
    // it.
    Paging = TTablePaging(Settings.PageSize);
    if (Request.MethodType() == TMethodType::mtPost) {
        ShowRequestedTable([&](std::string_view name) { return Request.ContentFields_Value(name); }, false);
    } else if (Request.MethodType() == TMethodType::mtGet && Request.HasQueryFields()) {
        // A kept link names the state itself; with a pressed title it is the form's own request.
        const bool link = !Request.QueryField("Pressed_Button");
        // A field the query does not carry reads as empty, so ShowRequestedTable need not tell
        // absent from empty.
        ShowRequestedTable([&](std::string_view name) { return Request.QueryField(name).value_or(""); }, link);
    } else {
        // Without fields the empty name selects the first database of the list, and connecting
        // selects its first table.
        Connect_to_Database("");
        Query_Current_Table();
    }
}

void TWebModule1::ShowRequestedTable(const std::function<std::string(std::string_view)>& Field, bool Link)
{
    std::string database = Field("Databases");
    std::string table = Field("tables");
    std::string pressed = Field("Pressed_Button");
    Order_Field = Field("Order_Field");
    Sort_Order = Field("Sort_Order");
    // A link carries no Old_Database. Its own database stands in, so the comparison below accepts
    // the table it names.
    std::string oldDatabase = Link ? database : Field("Old_Database");
    Paging.ReadFields(Field);
    if (Paging.MalformedFields())
        FStatus.Note(TOutcome::Malformed);

    Program_Trace += "<ul><li>s = " + HTML_Encode(pressed) + CRLF + "<li>Order_Field = " + HTML_Encode(Order_Field) +
                     CRLF + "</ul> \r\n";
    if (Link) {
        // A link states the order outright, so nothing is toggled; any value but D means
        // ascending.
        if (Sort_Order != "D")
            Sort_Order = "A";
    } else {
        // Order_Field and Sort_Order still hold what the previous page was sorted by. A first
        // click on SALARY gives A; the second arrives with SALARY and A and gives D; the third
        // arrives with D and gives A again. Clicking another title starts at A.
        if (pressed != Order_Field || Sort_Order != "A")
            Sort_Order = "A";
        else
            Sort_Order = "D";
        // A submit from one of the lists has no pressed title, so this clears the sort, which
        // might name a column of another table.
        Order_Field = pressed;
    }

    Connect_to_Database(database);
    // After a change of database the submitted table belongs to the old one. It is then ignored,
    // and the first table that Connect_to_Database picked stays.
    if (!table.empty() && database == oldDatabase)
        Current_Table = table;
    Query_Current_Table();
}

std::string TWebModule1::NotConnectedWarning() const
{
    std::string reason = Child_DataModule->ConnectError();
    if (!reason.empty())
        reason = HTML_Encode(reason) + CRLF;
    return "<p><b>Warning:</b> The following database is not connected\r\n<ul><pre>\r\n" +
           HTML_Encode(Child_DataModule->DatabaseAlias()) + " -> " + HTML_Encode(Child_DataModule->GetDatabase()) +
           CRLF + reason + "</pre></ul>\r\n<p>The program trace follows\r\n<p><hr>\r\n";
}

// Runs more than once in a request: ShowTable connects through it and StringListTag calls it
// again. When the name is already current, session and table stay as they are and only the trace
// grows.
void TWebModule1::Connect_to_Database(std::string Name)
{
    Program_Trace += "<br>{Connect_to_Database}\r\n<ul><li>Database = " + HTML_Encode(Name) + CRLF;
    if (Database_List->Empty()) {
        Program_Trace += "<li>The ini file is empty\r\n";
        FStatus.Note(TOutcome::Failed);
        return;
    }
    if (Name.empty()) {
        Name = Database_List->Strings(0);
        Program_Trace += "<li>The default database = " + HTML_Encode(Name) + CRLF;
    }
    if (Name != Current_Database) {
        // Must come before the alias is set, since it may replace Child_DataModule; the alias has
        // to reach the session that stays.
        TakeKeptSession(Name);
        Child_DataModule->SetDatabaseAlias(Name);
        Current_Database = Name;
        // A name missing from the ini list is noted as Unknown, whatever its connection attempt
        // reports.
        if (!Holds(*Database_List, Name))
            FStatus.Note(TOutcome::Unknown);
        else if (!Connected())
            FStatus.Note(OutcomeOfDatabaseError(Child_DataModule->ConnectError()));
        // The remembered tables, or the remembered failure to read them, belong to the previous
        // database.
        FTablesRead.reset();
        FTablesError = nullptr;
        Table_List->Clear();
        if (Connected()) {
            try {
                *Table_List = TablesOfDatabase();
            } catch (...) {
                // The failure is not lost: TablesOfDatabase remembers it and throws it again when
                // the trace below asks for the tables, so it still ends the request's normal path.
                Table_List->Clear();
            }
        }
        if (!Table_List->Empty())
            Current_Table = Table_List->Strings(0);
    }
    if (Connected())
        Program_Trace += "<li>The database is connected\r\n<li>Current_Table = " + HTML_Encode(Current_Table) + CRLF +
                         "<li> Available tables = " + HTML_Encode(CommaText(TablesOfDatabase())) + CRLF;
    else
        Program_Trace += "<li>The database is NOT connected\r\n";
    Program_Trace += "</ul>";
}

// Read in the request's read-only transaction, which the select then uses
// too: the page shows one view of the database.
const TStringList& TWebModule1::TablesOfDatabase()
{
    // A failed read is not repeated; later calls get the same exception until Connect_to_Database
    // clears it.
    if (FTablesError)
        std::rethrow_exception(FTablesError);
    if (!FTablesRead) {
        try {
            FTablesRead = std::make_unique<TStringList>(
                Child_DataModule->IBDatabase_Basic->GetTableNames(*Child_DataModule->IBTransaction_Query_Basic));
        } catch (...) {
            FTablesError = std::current_exception();
            throw;
        }
    }
    return *FTablesRead;
}

// A session kept from an earlier request on the alias's database replaces
// this one, which has not connected yet.
void TWebModule1::TakeKeptSession(const std::string& Name)
{
    // Child_DataModule may be another object after this call, so pointers taken from it earlier
    // must be renewed. FSessionKept also makes OpenCurrentSelect check for an outdated table
    // structure.
    FSessionKept = FSessionLifetime.TakeKept(Child_DataModule, Child_DataModule->GetDatabasePath(Name));
    if (FSessionKept)
        DataSetTableProducer1.DataSet = Child_DataModule->IBQuery_Basic.get();
}

// Settles the sort and the page before it builds the SQL, and checks the table name before it runs
// it. Without a current table it opens nothing, and TableTag then says so.
void TWebModule1::Query_Current_Table()
{
    Program_Trace += "<br>{Query_Current_Table}\r\n";
    if (Current_Table.empty())
        return;
    // Paging needs the table's description; its columns then serve the sort too.
    std::optional<TCatalogueRelation> relation;
    // An unlisted table gets no description; the check before opening rejects it.
    if (Paged() && IsListedTable(Current_Table))
        relation = TCatalogue(*Child_DataModule->IBDatabase_Basic).Relation(Current_Table);
    const TCatalogueRelation* table = relation ? &*relation : nullptr;
    // The remembered columns may be those of another table.
    FColumns.reset();
    TSelectBuilder select;
    select.Table = Current_Table;
    // Order_Field comes from the request, so it sorts only when it is exactly a column of this
    // table. Otherwise the select stays unsorted and the request is noted as malformed; for an
    // unlisted table the Unknown outcome below is left to speak.
    if (!Order_Field.empty() && Holds(ColumnsOfCurrentTable(table), Order_Field)) {
        select.OrderFields = {Order_Field};
        select.Direction = Sort_Order == "D" ? TSortDirection::Descending : TSortDirection::Ascending;
    } else if (!Order_Field.empty() && IsListedTable(Current_Table)) {
        FStatus.Note(TOutcome::Malformed);
    }
    // Has to precede SelectSql, because planning changes the builder the statement is made from.
    if (Paged())
        PlanPage(select, relation ? *relation : TCatalogueRelation());
    // Built and traced before the table is checked, so the trace shows the statement even when it
    // is refused and not run.
    std::string sql = select.SelectSql();
    Program_Trace += "<ul><li>sql = " + HTML_Encode(sql) + "</ul>\r\n";
    if (!IsListedTable(Current_Table)) {
        FStatus.Note(TOutcome::Unknown);
        throw EDatabaseError("Table unknown: " + Current_Table);
    }
    OpenCurrentSelect(select, sql, table);
    if (Paged())
        Paging.PassLookBehindRow(*Child_DataModule->IBQuery_Basic);
}

// A kept connection may prepare the select from its own older copy of the
// table's structure, which a change committed since did not reach (the
// engine keeps one per connection): its columns then differ from the
// catalogue's, or a new column is unknown to it. A new connection reads the
// table as committed.
void TWebModule1::OpenCurrentSelect(const TSelectBuilder& Select, const std::string& Sql,
                                    const TCatalogueRelation* Table)
{
    // A connection made for this request holds no older structure, so one attempt is enough.
    if (!FSessionKept) {
        OpenSelect(Select, Sql);
        return;
    }
    bool outdated = false;
    try {
        OpenSelect(Select, Sql);
        // Compares names and their order, so a column added, dropped, renamed or moved counts as a
        // change. The query may open without an error and still be outdated.
        outdated = SelectedColumns() != ColumnsOfCurrentTable(Table);
    } catch (const EIBInterBaseError& error) {
        // Searched as a full line of the message, line breaks included, so the words inside
        // another line do not match. Other errors have nothing to do with an old structure and go
        // on to the caller.
        if (std::string_view(error.what()).find("\r\nColumn unknown\r\n") == std::string_view::npos)
            throw;
        outdated = true;
    }
    if (!outdated)
        return;
    Program_Trace += "<ul><li>The table has changed since the connection read it: connecting anew</ul>\r\n";
    // The retry happens once, with the same statement; an error from the second OpenSelect goes to
    // the caller.
    Child_DataModule->IBDatabase_Basic->ForceClose();
    OpenSelect(Select, Sql);
}

// A bound's values come from the request: one the column cannot take is the request's fault.
void TWebModule1::OpenSelect(const TSelectBuilder& Select, const std::string& Sql)
{
    // Set on each call, so the retry in OpenCurrentSelect gets its values too.
    Child_DataModule->IBQuery_Basic->SetSelectParams(Select.Params());
    try {
        Child_DataModule->OpenQuery(Sql);
    } catch (const EDatabaseError& error) {
        // Only notes whose fault it was; the error is still thrown and takes the usual path.
        // Without a bound no value came from the request, so nothing is noted here.
        if (Select.Bound && IsValueError(error.what()))
            FStatus.Note(TOutcome::Malformed);
        throw;
    }
}

// One row more than the page shows tells whether a next page exists; the
// page and that row are read in one chunk, so none is dropped before it is shown.
void TWebModule1::PlanPage(TSelectBuilder& Select, const TCatalogueRelation& Table)
{
    // With a page size of 50 the producer shows 50 rows and the query reads 51 in a chunk.
    DataSetTableProducer1.MaxRows = Settings.PageSize;
    Child_DataModule->IBQuery_Basic->SetBufferChunks(Settings.PageSize + 1);
    // For an unlisted table the description passed in is empty, so there is nothing to plan with.
    if (IsListedTable(Current_Table))
        Paging.PlanSelect(Select, Table);
}

// Only a listed table is read and only one of its columns sorts: a request
// can name nothing that the page did not offer.
bool TWebModule1::IsListedTable(const std::string& Name) const
{
    return Holds(*Table_List, Name);
}

// Read once a request, when first wanted: from the table's description where
// it was read, else by the names alone, in the request's transaction. None
// for a table not listed.
const std::vector<std::string>& TWebModule1::ColumnsOfCurrentTable(const TCatalogueRelation* Table)
{
    if (FColumns)
        return *FColumns;
    // Filled before the check, so an unlisted table is remembered as having no columns and is not
    // looked up again. Query_Current_Table resets it.
    FColumns.emplace();
    if (!IsListedTable(Current_Table))
        return *FColumns;
    if (!Table) {
        *FColumns = Child_DataModule->IBDatabase_Basic->GetFieldNames(Current_Table,
                                                                      *Child_DataModule->IBTransaction_Query_Basic);
        return *FColumns;
    }
    for (const TCatalogueColumn& column : Table->Columns)
        FColumns->push_back(column.Name);
    return *FColumns;
}

// Names in the order the open query returns them, which OpenCurrentSelect compares with the
// catalogue's order.
std::vector<std::string> TWebModule1::SelectedColumns() const
{
    const TIBQuery& query = *Child_DataModule->IBQuery_Basic;
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.push_back(query.Fields(i).FieldName());
    return names;
}

void TWebModule1::PageProducer1HTMLTag(TPageProducer&, TTag, const std::string& TagString,
                                       const TStringList& TagParams, TTextPieces& ReplaceText)
{
    Program_Trace += "<br>{PageProducer1HTMLTag}\r\n<ul>\r\n <li>TagString = " + HTML_Encode(TagString) + CRLF +
                     " <li>TagParams = ";
    for (const std::string& param : TagParams)
        Program_Trace += HTML_Encode(param) + CRLF;
    Program_Trace += CRLF;

    // Stands as the answer unless a branch below replaces it.
    std::string notImplemented = "This html parameter is not implemented - <b>" + HTML_Encode(TagString) + "</b>";
    TTextPieces replacement(notImplemented);
    try {
        if (SameText_kt(TagString, "table"))
            replacement = TableTag();
        if (SameText_kt(TagString, "string_list"))
            StringListTag(TagParams, replacement);
        // Title buttons appear only with a table, so without one the script is left out.
        if (SameText_kt(TagString, "Button_OnClick"))
            replacement = Current_Table.empty() ? TTextPieces() : PageProducer_ButtonEvent.Content();
        if (SameText_kt(TagString, "Current_Table_Order"))
            replacement = TTextPieces("<input type=\"hidden\" name=\"Order_Field\" value=\"" + HTML_Encode(Order_Field) +
                                      "\" >\r\n<input type=\"hidden\" name=\"Sort_Order\" value=\"" +
                                      HTML_Encode(Sort_Order) + "\" >\r\n");
    } catch (const EDatabaseError& error) {
        // Other exceptions pass through to the action. The frame keeps what the replacement held
        // when the error came: the finished list for Databases, else usually the "not implemented"
        // text.
        FStatus.Note(OutcomeOfDatabaseError(error.what()));
        TTextPieces framed("<hr><p>");
        framed.Append(std::move(replacement));
        framed += "<hr><p>";
        // Copied, not moved, since the trace goes on growing and may be shown again.
        framed.Append(Program_Trace);
        framed += "<hr><p><p><font color=red>database error </font><p>";
        replacement = std::move(framed);
    }
    Program_Trace += "</ul>\r\n";
    ReplaceText = std::move(replacement);
}

TTextPieces TWebModule1::TableTag()
{
    if (Current_Table.empty()) {
        Program_Trace += " <li>No table specified\r\n"
                         " <li>If this is last line of the trace, may have slashes around <b>MachineID</b> in ini file\r\n"
                         " <br>Correct - <b>MachineID:C:\\path\\employee.gdb</b>\r\n"
                         " <br>Current - <b>" + HTML_Encode(Child_DataModule->GetDatabase()) + "</b>\r\n";
        return TTextPieces("<p><b>No table specified</b> \r\n");
    }
    // Empty content is taken to mean that the query is not open;
    // DataSetTableProducer1CreateContent stops the producer in that case.
    TTextPieces table = DataSetTableProducer1.Content();
    if (!table.Empty()) {
        if (Paged()) {
            // Follows Content, which uses up the rows, and precedes PageLinks, which asks Paging
            // whether there is a next page.
            Paging.NoteShownRows(*DataSetTableProducer1.DataSet, DataSetTableProducer1.RowsLeft());
            table += PageLinks();
        }
        if (Settings.OfferLink)
            table += "\r\n<p>" + Link("Link to this page", Paged() ? Paging.ThisPageFields() : "");
        return table;
    }
    Program_Trace += " <li>Table could not be opened\r\n";
    return TTextPieces("Current_Table = " + HTML_Encode(Current_Table) + " ... but it is not open");
}

bool TWebModule1::Paged() const
{
    return Settings.PageSize > 0;
}

// A link (GET) to this page's state with the page's own fields (see ShowTable).
std::string TWebModule1::Link(const std::string& Text, const std::string& PageFields) const
{
    // Encoded twice for two readers: each value for the URL, then the whole query for the
    // attribute. A table A&B becomes A%26B, while the separators between fields become character
    // references. PageFields must therefore arrive URL-encoded, and Text goes into the page as it
    // is. No Pressed_Button is written, which is how ShowTable recognises a link.
    std::string query = "Databases=" + URL_Encode(Current_Database) + "&tables=" + URL_Encode(Current_Table);
    if (!Order_Field.empty())
        query += "&Order_Field=" + URL_Encode(Order_Field) + "&Sort_Order=" + URL_Encode(Sort_Order);
    if (!PageFields.empty())
        query += "&" + PageFields;
    return "<a href=\"Webscope.exe?" + HTML_Encode(query) + "\">" + Text + "</a>";
}

std::string TWebModule1::PageLinks() const
{
    std::string links = "\r\n<p>Page " + std::to_string(Paging.Page());
    // An empty optional means there is no such page, and its link is left out.
    if (std::optional<std::string> previous = Paging.PreviousPageFields())
        links += " " + Link("Previous", *previous);
    if (std::optional<std::string> next = Paging.NextPageFields())
        links += " " + Link("Next", *next);
    return links;
}

// The replacement stands before anything is connected, so a database error
// frames the list itself.
void TWebModule1::StringListTag(const TStringList& TagParams, TTextPieces& Replacement)
{
    std::string list = TagParams.Values("List");
    std::string onChange = TagParams.Values("OnChange");
    if (SameText_kt(list, "Databases")) {
        // The hidden Old_Database sends the current name back with the form, so that
        // ShowRequestedTable can tell whether the user chose another database.
        Replacement = TTextPieces(Make_Select(list, *Database_List, Current_Database, onChange) + CRLF +
                                  "<input type=\"hidden\" name=\"Old_Database\" value=\"" +
                                  HTML_Encode(Current_Database) + "\" >\r\n");
        Program_Trace += "<li>Current_Database = " + HTML_Encode(Current_Database) + CRLF;
        Connect_to_Database(Current_Database);
    } else if (SameText_kt(list, "tables")) {
        Program_Trace += "<li>Current_Table = " + HTML_Encode(Current_Table) + CRLF;
        Replacement = TTextPieces(Make_Select(list, *Table_List, Current_Table, onChange));
    }
}

void TWebModule1::DataSetTableProducer1CreateContent(TDataSetTableProducer& Sender, bool& Continue)
{
    Program_Trace += "<br>{DataSetTableProducer1CreateContent}\r\n";
    if (Sender.DataSet && Sender.DataSet->Active()) {
        // The columns have to follow the query now open, whose table may differ from the one
        // before.
        Sender.RebuildColumns();
        Program_Trace += "<br> Columns.Count = " + std::to_string(Sender.Columns().size()) + CRLF;
    } else {
        Program_Trace += "<br>No table\r\n";
        Continue = false;
    }
}

void TWebModule1::DataSetTableProducer1FormatCell(TDataSetTableProducer&, int CellRow, int, TCellAttributes&,
                                                  std::string& CellData)
{
    // Keep this text constant: if it varied from cell to cell, TTextPieces could not count it as
    // one run and the trace would grow with the table.
    Program_Trace += "<br>{DataSetTableProducer1FormatCell}\r\n";
    if (CellData.empty())
        CellData = " ";
    // Row 0 holds the column titles, which become sort buttons; the other rows hold data.
    if (CellRow > 0) {
        FCellHtml.assign("<pre>");
        AppendHTML_Encoded(FCellHtml, CellData);
        FCellHtml.append("</pre>");
        // The swap hands the finished cell out and takes the old cell's storage back for the next
        // one, which saves allocations in large tables. assign above discards what it held.
        CellData.swap(FCellHtml);
        return;
    }
    // The title is written twice in different forms: escaped for JavaScript as the argument of the
    // click, and for HTML as the label. The script then sends the raw name back as Pressed_Button.
    std::string button = "<button onclick=\"Button_Clicked('" + JavaScript_Encode(CellData) + "')\">";
    // Blue marks the ascending sort column, green the descending one. Compared while CellData is
    // still the plain name, before the button replaces it.
    if (CellData == Order_Field)
        button += Sort_Order == "A" ? "<font color=blue>" : "<font color=green>";
    CellData = button + HTML_Encode(CellData) + "</button>";
}

} // namespace webscope
