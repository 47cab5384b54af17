#pragma once
// The CGI gateway: builds one request from the environment and standard input,
// hands it to the web module's action, and writes the response to standard output.

#include "Text_Pieces.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace webscope {

// Reading a form field that holds a malformed "%" sequence.
class EWebRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Looks up an environment variable: empty when it is not set.
using TEnvironment = std::function<std::string(const std::string& name)>;
TEnvironment ProcessEnvironment();

enum class TMethodType { mtAny, mtGet, mtPut, mtPost, mtHead };

class TWebRequest {
public:
    TWebRequest(const TEnvironment& environment, std::istream& input);

    TMethodType MethodType() const { return FMethodType; }
    const std::string& PathInfo() const { return FPathInfo; }
    // -1 when the length is missing or not a number.
    long long ContentLength() const { return FContentLength; }
    // No form of the page comes near this; a larger body is not read.
    static constexpr long long kBodyLimit = 1024 * 1024;
    bool BodyTooLarge() const { return FContentLength > kBodyLimit; }

    // The value of the first form field named Name (any case); empty when none.
    // Throws EWebRequestError when the body holds a malformed "%" sequence.
    std::string ContentFields_Value(std::string_view Name);

    // Whether the query string holds any field; throws EWebRequestError as
    // above. QueryField then gives a field's value, nothing when missing.
    bool HasQueryFields();
    std::optional<std::string> QueryField(std::string_view Name) const;

private:
    const std::vector<std::string>& ContentFields();
    void ReadBody();

    std::istream& FInput;
    TMethodType FMethodType;
    std::string FPathInfo;
    long long FContentLength;
    std::string FContent;
    bool FFieldsBuilt = false;
    std::vector<std::string> FContentFields;
    std::string FQueryString;
    bool FQueryBuilt = false;
    std::vector<std::string> FQueryFields;
};

class TWebResponse {
public:
    int StatusCode = 200;
    std::string ReasonString = "OK";
    std::string ContentType = "text/html; charset=utf-8";
    // Further header lines ("Name: value"), after the content type.
    std::vector<std::string> CustomHeaders;

    const TTextPieces& Content() const { return FContent; }
    void SetContent(TTextPieces Text) { FContent = std::move(Text); }
    void AppendContent(std::string_view Text) { FContent.Append(Text); }
    void AppendContent(const TTextPieces& Text) { FContent.Append(Text); }
    bool Sent() const { return FSent; }

    // Header lines first when WithHeaders; then the content.
    void SendResponse(std::ostream& output, bool WithHeaders);

private:
    TTextPieces FContent;
    bool FSent = false;
};

using TWebActionEvent = std::function<void(TWebRequest& Request, TWebResponse& Response, bool& Handled)>;

struct TWebActionItem {
    std::string Name;
    std::string PathInfo;
    bool Default = false;
    TWebActionEvent OnAction;
};

// Base of a web module: its action items.
class TWebModule {
public:
    virtual ~TWebModule() = default;
    std::vector<TWebActionItem> Actions;

    // Runs the item whose path matches, else the default item; returns Handled.
    bool DispatchAction(TWebRequest& Request, TWebResponse& Response);
};

using TWebModuleFactory = std::function<std::unique_ptr<TWebModule>()>;

struct TCGIChannels {
    std::istream& input;
    std::ostream& output;
    TEnvironment environment;
    // Called once the response is written, before the module goes: lets the
    // web server finish the request while the module still cleans up.
    std::function<void()> ResponseFinished;
};

// Serves one request: a body over the limit is answered 413 before the module
// is made. Returns the process's exit status.
int RunCGIRequest(const TWebModuleFactory& CreateModule, TCGIChannels channels);

// Decodes one form field: "+" a blank, "%%" a "%", "%XX" the byte.
std::string DecodeFormField(std::string_view Field);

} // namespace webscope
