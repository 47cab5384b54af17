#pragma once
// The web module: one request's state, its action, the page's tags and the
// table of the current query.

#include "Answer_Status.h"
#include "CGI_Gateway.h"
#include "Child_Datamodule.h"
#include "DataSet_Table_Producer.h"
#include "Page_Producer.h"
#include "Session_Lifetime.h"
#include "TStringList.h"
#include "Table_Paging.h"
#include "Webscope_Settings.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TCatalogueRelation;

namespace webscope {

class TWebModule1 : public TWebModule {
public:
    // Keeper: where the session outlives the request (a long-running
    // process); none: the module's own session closes with it.
    explicit TWebModule1(TSessionKeeper* Keeper = nullptr);
    ~TWebModule1() override;

    TPageProducer PageProducer1;
    TPageProducer PageProducer_ButtonEvent;
    TDataSetTableProducer DataSetTableProducer1;

    std::unique_ptr<TChild_DataModule> Child_DataModule;
    std::unique_ptr<TStringList> Database_List;
    std::unique_ptr<TStringList> Table_List;
    std::string Current_Database;
    std::string Current_Table;
    std::string Order_Field;
    std::string Sort_Order;
    TTextPieces Program_Trace;
    TWebscopeSettings Settings;
    TTablePaging Paging; // the page of rows shown, when paged

    void WebModuleCreate();
    void WebModuleDestroy();
    void WebModule1WebActionItem_ShowTableAction(TWebRequest& Request, TWebResponse& Response, bool& Handled);
    void Connect_to_Database(std::string Name);
    void Query_Current_Table();
    void PageProducer1HTMLTag(TPageProducer& Sender, TTag Tag, const std::string& TagString,
                              const TStringList& TagParams, TTextPieces& ReplaceText);
    void DataSetTableProducer1CreateContent(TDataSetTableProducer& Sender, bool& Continue);
    void DataSetTableProducer1FormatCell(TDataSetTableProducer& Sender, int CellRow, int CellColumn,
                                         TCellAttributes& Attributes, std::string& CellData);

private:
    void ShowTable(TWebRequest& Request);
    void TakeKeptSession(const std::string& Name);
    // Reads the form's fields; a Link gives the sort state as it stands.
    void ShowRequestedTable(const std::function<std::string(std::string_view)>& Field, bool Link);
    TTextPieces TableTag();
    bool Paged() const;
    void PlanPage(TSelectBuilder& Select, const TCatalogueRelation& Table);
    void OpenSelect(const TSelectBuilder& Select, const std::string& Sql);
    void OpenCurrentSelect(const TSelectBuilder& Select, const std::string& Sql, const TCatalogueRelation* Table);
    std::string Link(const std::string& Text, const std::string& PageFields) const;
    std::string PageLinks() const;
    void StringListTag(const TStringList& TagParams, TTextPieces& Replacement);
    const TStringList& TablesOfDatabase();
    bool IsListedTable(const std::string& Name) const;
    // Table: the current table's description where it was read; else only
    // its column names are read.
    const std::vector<std::string>& ColumnsOfCurrentTable(const TCatalogueRelation* Table);
    // The columns of the open select, in their order.
    std::vector<std::string> SelectedColumns() const;
    std::string NotConnectedWarning() const;
    bool Connected() const;

    TSessionLifetime FSessionLifetime;
    bool FSessionKept = false; // connected in an earlier request
    std::optional<std::vector<std::string>> FColumns; // of the current table, once read
    TAnswerStatus FStatus;
    // The database's tables as this request read them, once, in its own
    // transaction; or the error of that read, raised again at each use.
    std::unique_ptr<TStringList> FTablesRead;
    std::exception_ptr FTablesError;
    std::string FCellHtml; // a data cell's page text, reused from cell to cell
};

// The names as comma-separated text: a name holding a blank, a control
// character, a comma or a double quote is quoted, its quotes doubled.
std::string CommaText(const TStringList& Names);

} // namespace webscope
