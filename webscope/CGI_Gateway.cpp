/*
 * Turns one web request into one answer: the environment and the input stream become a request
 * object, a module made for it fills a response, and that goes out as header lines and content.
 * RunCGIRequest sets the order: the request is built and its size checked before the module is
 * made, then the action runs, and an exception on the way becomes a 500 page. Form text from the
 * query string and from the body takes the same path: split first, percent-decoded after, then
 * kept. The response's Sent flag stops a second answer after an action that has already sent its
 * own.
 */
#include "CGI_Gateway.h"

#include "Web_Tools.h"
#include "ktTextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cxxabi.h>
#include <istream>
#include <optional>
#include <ostream>
#include <typeinfo>

namespace webscope {
namespace {

const char* const CRLF = "\r\n";

// Passing both ends makes texts of different length unequal without reading past the shorter one.
// The unsigned parameters keep bytes above 127 from reaching tolower as negative values, which it
// does not allow.
bool SameText(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

TMethodType MethodFrom(const std::string& name)
{
    if (SameText(name, "GET"))
        return TMethodType::mtGet;
    if (SameText(name, "PUT"))
        return TMethodType::mtPut;
    if (SameText(name, "POST"))
        return TMethodType::mtPost;
    if (SameText(name, "HEAD"))
        return TMethodType::mtHead;
    // A missing method and one not listed above both end here, so callers cannot tell DELETE from
    // no method at all.
    return TMethodType::mtAny;
}

long long LengthFrom(const std::string& text)
{
    long long length = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The end check refuses trailing text: "12a" parses as 12 but stops one character early, so
    // the result is -1. Blanks and a plus sign in front are not skipped either, and a number too
    // large for the type comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return -1;
    return length;
}

long long ContentLengthOf(const TEnvironment& environment)
{
    std::string text = environment("HTTP_CONTENT_LENGTH");
    // The second name is asked only when the first gives an empty text; a first value that is not
    // a number gives -1 without falling back.
    if (text.empty())
        text = environment("CONTENT_LENGTH");
    return LengthFrom(text);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Zero is a real digit, so failure needs a value below it.
    return -1;
}

std::string ClassNameOf(const std::exception& error)
{
    // std::exception is polymorphic, so typeid on the reference names the class actually thrown,
    // not the base.
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangler returns memory from malloc, hence free as the deleter. When it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    std::string text = status == 0 && name ? name.get() : mangled;
    // Cuts the namespaces off: "webscope::EWebRequestError" becomes "EWebRequestError".
    auto scope = text.rfind("::");
    return scope == std::string::npos ? text : text.substr(scope + 2);
}

// A header line must stay one line whatever the message holds.
std::string OneLine(std::string text)
{
    // A line break in an exception's message would otherwise end the status line early and turn
    // the rest into further header lines.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// Writes a status line and a short page of the program's own.
void SendShortAnswer(std::ostream& output, const std::string& status, std::string page)
{
    std::string validPage;
    TUtf8Repair repair;
    // The repair must be complete before the header is written, because Content-Length has to
    // count the bytes really sent.
    repair.Feed(page, validPage);
    repair.Finish(validPage);
    output << "Status: " << OneLine(status) << CRLF << "Content-Type: text/html; charset=utf-8" << CRLF
           << "Content-Length: " << validPage.size() << CRLF << CRLF << validPage;
    output.flush();
}

void SendErrorAnswer(std::ostream& output, const std::string& className, const std::string& message)
{
    // The message goes out twice: on the status line, and HTML-encoded in the page so that markup
    // in it shows as text.
    SendShortAnswer(output, "500 " + message,
                    "<html><head><title>Internal Server Error 500</title></head><body>\r\n"
                    "<h1>Internal Server Error 500</h1><hr>\r\n"
                    "Exception: " + HTML_Encode(className) + "<br>\r\n"
                    "Message: " + HTML_Encode(message) + "<br>\r\n"
                    "</body></html>\r\n");
}

void SendTooLargeAnswer(std::ostream& output)
{
    SendShortAnswer(output, "413 Content Too Large",
                    "<html><head><title>Content Too Large 413</title></head><body>\r\n"
                    "<h1>Content Too Large 413</h1><hr>\r\n"
                    "The request is larger than this program accepts (" +
                        std::to_string(TWebRequest::kBodyLimit) + " bytes).<br>\r\n"
                    "</body></html>\r\n");
}

// The decoded fields of a form's text: split at ampersands and line ends,
// empty ones left out.
std::vector<std::string> SplitFormFields(std::string_view text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // Splitting comes before decoding, so an ampersand sent as %26 stays inside its field. In
    // "a=1&&b=2" the cuts fall at 3 and 4, and the empty piece between them is dropped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("&\r\n", start);
        // The last field ends at the text's size, which puts start one past it and so ends the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string field = DecodeFormField(text.substr(start, end - start));
        if (!field.empty())
            fields.push_back(std::move(field));
        start = end + 1;
    }
    return fields;
}

// The value of the first field named name (any case).
std::optional<std::string> FieldValue(const std::vector<std::string>& fields, std::string_view name)
{
    for (const std::string& field : fields) {
        // Only the first equals sign separates: "a=b=c" gives "b=c" for a. A field without one
        // never matches, while "a=" is found with an empty value.
        size_t equals = field.find('=');
        if (equals != std::string::npos && SameText(std::string_view(field).substr(0, equals), name))
            return field.substr(equals + 1);
    }
    return std::nullopt;
}

} // namespace

TEnvironment ProcessEnvironment()
{
    return [](const std::string& name) {
        // getenv gives null for an unset name, and a string must not be built from null.
        const char* value = std::getenv(name.c_str());
        return std::string(value ? value : "");
    };
}

std::string DecodeFormField(std::string_view Field)
{
    std::string text;
    text.reserve(Field.size());
    for (size_t i = 0; i < Field.size(); ++i) {
        char c = Field[i];
        if (c == '+') {
            text += ' ';
        } else if (c != '%') {
            text += c;
        } else if (i + 1 < Field.size() && Field[i + 1] == '%') {
            // Both signs are used up here, so "%%41" gives "%41" and is not decoded again.
            text += '%';
            ++i;
        } else {
            // Digits missing at the end of the text count as invalid, so "%4" throws just as "%4G"
            // does.
            int high = i + 1 < Field.size() ? HexDigit(Field[i + 1]) : -1;
            int low = i + 2 < Field.size() ? HexDigit(Field[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw EWebRequestError("Invalid URL encoded character (" +
                                       std::string(Field.substr(i, 3)) + ") at position " +
                                       std::to_string(i));
            // For "%41" this is 4 * 16 + 1 = 65, the letter A.
            text += char(high * 16 + low);
            i += 2;
        }
    }
    return text;
}

TWebRequest::TWebRequest(const TEnvironment& environment, std::istream& input)
    : FInput(input),
      FMethodType(MethodFrom(environment("REQUEST_METHOD"))),
      FPathInfo(environment("PATH_INFO")),
      FContentLength(ContentLengthOf(environment)),
      FQueryString(environment("QUERY_STRING"))
{
    // The body is read at once but split only when a field is asked for, so a malformed "%" throws
    // from that later call, not from here.
    ReadBody();
}

bool TWebRequest::HasQueryFields()
{
    if (!FQueryBuilt) {
        FQueryFields = SplitFormFields(FQueryString);
        // Set only after the split has succeeded: if it throws, the next call tries again and
        // throws again.
        FQueryBuilt = true;
    }
    return !FQueryFields.empty();
}

// Takes what is still missing of the body, never more than the content
// length. Read in pieces: the declared length alone reserves no memory.
void TWebRequest::ReadBody()
{
    constexpr size_t kPiece = 64 * 1024;
    if (FContentLength <= 0 || BodyTooLarge())
        return;
    // An earlier short read leaves the stream in a failed state, in which further reads would take
    // nothing.
    FInput.clear();
    char piece[kPiece];
    while (FContent.size() < size_t(FContentLength)) {
        // A body of 100000 bytes takes two reads, of 65536 and 34464 bytes.
        const size_t wanted = std::min(kPiece, size_t(FContentLength) - FContent.size());
        FInput.read(piece, std::streamsize(wanted));
        FContent.append(piece, size_t(FInput.gcount()));
        // A short read means the input gave out; what came is kept, and a later call goes on from
        // there.
        if (size_t(FInput.gcount()) < wanted)
            return;
    }
}

const std::vector<std::string>& TWebRequest::ContentFields()
{
    if (FFieldsBuilt || FContentLength <= 0 || BodyTooLarge())
        return FContentFields;
    // Does nothing when the constructor got the whole body. If bytes are still missing after this,
    // the fields are split from what there is.
    ReadBody();
    FContentFields = SplitFormFields(FContent);
    FFieldsBuilt = true;
    return FContentFields;
}

std::string TWebRequest::ContentFields_Value(std::string_view Name)
{
    return FieldValue(ContentFields(), Name).value_or("");
}

std::optional<std::string> TWebRequest::QueryField(std::string_view Name) const
{
    // Searches only what HasQueryFields has split; before that call the list is empty and nothing
    // is found.
    return FieldValue(FQueryFields, Name);
}

void TWebResponse::SendResponse(std::ostream& output, bool WithHeaders)
{
    // Must precede the header lines, since the repair may change the size they announce.
    FContent.MakeValidUtf8();
    if (WithHeaders) {
        output << "Status: " << StatusCode << ' ' << ReasonString << CRLF << "Content-Type: " << ContentType
               << CRLF;
        for (const std::string& line : CustomHeaders)
            output << OneLine(line) << CRLF;
        if (!FContent.Empty())
            output << "Content-Length: " << FContent.Size() << CRLF;
        output << CRLF;
    }
    FContent.WriteTo(output);
    output.flush();
    FSent = true;
}

bool TWebModule::DispatchAction(TWebRequest& Request, TWebResponse& Response)
{
    auto matching = std::find_if(Actions.begin(), Actions.end(),
                                 [&](const TWebActionItem& item) { return item.PathInfo == Request.PathInfo(); });
    // The default is sought only after the whole list has been tried by path, so its place among
    // the items does not matter.
    if (matching == Actions.end())
        matching = std::find_if(Actions.begin(), Actions.end(), [](const TWebActionItem& item) { return item.Default; });
    // A matching item without a handler throws too; it does not fall back to the default item.
    if (matching == Actions.end() || !matching->OnAction)
        throw std::runtime_error("No action item answers the path \"" + Request.PathInfo() + "\"");
    // Handlers that leave this alone count as having handled the request; clearing it keeps
    // RunCGIRequest from sending the response.
    bool handled = true;
    matching->OnAction(Request, Response, handled);
    return handled;
}

int RunCGIRequest(const TWebModuleFactory& CreateModule, TCGIChannels channels)
{
    try {
        TWebRequest request(channels.environment, channels.input);
        if (request.BodyTooLarge()) {
            SendTooLargeAnswer(channels.output);
            return 0;
        }
        TWebResponse response;
        std::unique_ptr<TWebModule> module = CreateModule();
        // A web server sets SERVER_PROTOCOL for a CGI request; without it, as on a plain command
        // line, only the content is written.
        if (module->DispatchAction(request, response) && !response.Sent())
            response.SendResponse(channels.output, !channels.environment("SERVER_PROTOCOL").empty());
        // An error page could not get through a failed output either, so only the exit status
        // tells.
        if (!channels.output)
            return 1;
        // The module was declared last and is destroyed first on return, while the request and
        // response it worked on still exist.
        if (channels.ResponseFinished)
            channels.ResponseFinished();
        return 0;
    } catch (const std::exception& error) {
        // Catching by reference keeps the thrown type, which ClassNameOf needs.
        SendErrorAnswer(channels.output, ClassNameOf(error), error.what());
    } catch (...) {
        SendErrorAnswer(channels.output, "unknown", "An error of unknown kind");
    }
    return 1;
}

} // namespace webscope
