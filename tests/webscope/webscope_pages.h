#pragma once
// The pages Webscope should answer with, built from the page's literal text
// for the tests to compare whole responses.

#include <string>
#include <utility>
#include <vector>

namespace webscope_test {

inline const std::string kScript = "<script language=\"javascript\">\r\n"
                                   "<!--\r\n"
                                   "function Button_Clicked(Button_ID)\r\n"
                                   "{\r\n"
                                   "  xx.Pressed_Button.value =  Button_ID;\r\n"
                                   "  xx.submit();\r\n"
                                   "}\r\n"
                                   "// -->\r\n"
                                   "</script>\r\n";

struct ExpectedPage {
    std::string orderField{};
    std::string sortOrder{};
    std::string databases{}; // the SELECT of the aliases
    std::string oldDatabase{}; // already encoded
    std::string tables{};    // the SELECT of the tables
    std::string table{};     // the HTML table or the message in its place
    bool script = true;
};

inline std::string page(const ExpectedPage& e)
{
    return "<html>\r\n"
           "<head>\r\n"
           "<meta charset=\"utf-8\">\r\n"
           "<title>Firebird tables</title>\r\n"
           "\r\n" +
           (e.script ? kScript : "") +
           "\r\n"
           "</head>\r\n"
           "<body>\r\n"
           "\r\n"
           "<!frameset>\r\n"
           "<form method=\"POST\"\r\n"
           "      action=\"Webscope.exe\" // Name of action path\r\n"
           "      xid=\"Select_Table\" xname=\"Select_Table\"\r\n"
           "      id=\"xx\" name=\"xx\"\r\n"
           "      xtarget=\"Select_Port\"\r\n"
           "      >\r\n"
           "\r\n"
           "<input type=\"hidden\" name=\"Pressed_Button\" value=\"\" >\r\n"
           "<input type=\"hidden\" name=\"Order_Field\" value=\"" + e.orderField + "\" >\r\n"
           "<input type=\"hidden\" name=\"Sort_Order\" value=\"" + e.sortOrder + "\" >\r\n"
           "\r\n"
           "\r\n"
           "<!frame>\r\n" +
           e.databases + "\r\n<input type=\"hidden\" name=\"Old_Database\" value=\"" + e.oldDatabase + "\" >\r\n"
           "\r\n" +
           e.tables + "\r\n"
           "\r\n"
           "<p>\r\n"
           "<!frame>\r\n" +
           e.table + "\r\n"
           "\r\n"
           "</form>\r\n"
           "<!/frameset>\r\n"
           "</body>\r\n"
           "</html>\r\n";
}

// A drop-down list: its values, and the index of the one marked (-1: none).
inline std::string select(const std::string& name, const std::vector<std::string>& values, int selected)
{
    std::string text = "<SELECT name=\"" + name + "\" onchange=\"submit()\" >\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        text += " <OPTION  VALUE=\"" + values[i] + "\"" + (int(i) == selected ? " selected " : "") + ">" +
                values[i] + "\r\n";
    return text + "</SELECT>\r\n";
}

// The HTML table: titles (coloured column and colour, or none) and rows.
inline std::string table(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows,
                         const std::string& sorted = "", const std::string& colour = "")
{
    std::string text = "<Table Border=1>\r\n<TR>";
    for (const std::string& title : titles)
        text += "<TH><button onclick=\"Button_Clicked('" + title + "')\">" +
                (title == sorted ? "<font color=" + colour + ">" : "") + title + "</button></TH>";
    text += "</TR>\r\n";
    for (const auto& row : rows) {
        text += "<TR>";
        for (const std::string& cell : row)
            text += "<TD><pre>" + cell + "</pre></TD>";
        text += "</TR>\r\n";
    }
    return text + "</Table>";
}

inline const std::string kNoTable = "<p><b>No table specified</b> \r\n";

// The database's message, when there was one, stands below the alias (already encoded).
inline std::string warning(const std::string& alias, const std::string& location, const std::string& message = {})
{
    return "<p><b>Warning:</b> The following database is not connected\r\n<ul><pre>\r\n" + alias + " -> " +
           location + "\r\n" + (message.empty() ? "" : message + "\r\n") +
           "</pre></ul>\r\n<p>The program trace follows\r\n<p><hr>\r\n";
}

inline const std::string kExceptionLines =
    "<ul><li>Exception - Most likely do to a Delphi 5 IBX design problem\r\n</ul> \r\n";

} // namespace webscope_test
