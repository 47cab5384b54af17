// The CGI request: any environment values and body through the gateway. The
// form fields read back agree with a plain reference decoder, no CR or LF
// from the request stands inside a header line, and the content is UTF-8.

#include "FuzzSupport.h"

#include "CGI_Gateway.h"
#include "ktTextEncoding.h"

#include <map>
#include <optional>
#include <sstream>

using namespace webscope;

namespace {

// Gives 0 to 15, or -1 for anything that is not a hex digit. Capitals are folded first, so 'B'
// becomes 'b', found at index 11. A NUL byte matches nothing, as std::string does not search its
// terminator.
int Hex(char c)
{
    const std::string digits = "0123456789abcdef";
    const size_t at = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// "+" is a blank, "%%" a "%", "%" and two hex digits a byte; any other "%" is malformed.
std::optional<std::string> ReferenceDecode(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '+') {
            text += ' ';
        } else if (field[i] != '%') {
            text += field[i];
        } else if (i + 1 < field.size() && field[i + 1] == '%') {
            // Tested before the hex form, and the extra step skips the second "%", so "%%41" reads
            // as "%41" and not as "%A".
            text += '%';
            ++i;
        } else if (i + 2 < field.size() && Hex(field[i + 1]) >= 0 && Hex(field[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, an "A"; the two digits are then skipped.
            text += static_cast<char>(Hex(field[i + 1]) * 16 + Hex(field[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

// The body's fields decoded, or nothing when one is malformed.
std::optional<std::vector<std::string>> ReferenceFields(const std::string& body)
{
    std::vector<std::string> fields;
    std::string field;
    // Runs one step past the last byte so that the end of the body closes the last field. Fields
    // are cut before decoding, so "%26" puts an "&" into a field without splitting it.
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] != '&' && body[i] != '\r' && body[i] != '\n') {
            field += body[i];
            continue;
        }
        auto decoded = ReferenceDecode(field);
        if (!decoded)
            return std::nullopt;
        // Empty fields are dropped, so "a=1&&b=2" gives two fields, and CR LF, which cuts twice,
        // adds none.
        if (!decoded->empty())
            fields.push_back(*decoded);
        field.clear();
    }
    return fields;
}

bool SameAscii(const std::string& a, const std::string& b)
{
    return fuzz::UpperAscii(a) == fuzz::UpperAscii(b);
}

// The first field with the name wins and is split at its first "=": "a=b=c" gives "b=c". Fields
// arrive decoded, so "a%3D1" also counts as "a" with the value "1". A missing name and an empty
// value both give an empty text.
std::string ReferenceValue(const std::vector<std::string>& fields, const std::string& name)
{
    for (const std::string& field : fields) {
        const size_t equals = field.find('=');
        if (equals != std::string::npos && SameAscii(field.substr(0, equals), name))
            return field.substr(equals + 1);
    }
    return {};
}

// A sign, a blank or an empty text gives -1, which the caller treats like zero, as no body.
// std::stoll throws on digits too large for a long long, and that gives -1 as well.
long long ReferenceLength(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    try {
        return std::stoll(text);
    } catch (const std::out_of_range&) {
        return -1;
    }
}

// Echoes the fields asked for; a field "raise" fails the action with its value.
class TEchoModule : public TWebModule {
public:
    explicit TEchoModule(std::vector<std::string> names) : Names_(std::move(names))
    {
        // The action holds this, so the module must stay at one address while the action can run.
        Actions.push_back({"Echo", "/z", true, [this](TWebRequest& request, TWebResponse& response, bool&) {
                               const std::string raise = request.ContentFields_Value("raise");
                               if (!raise.empty())
                                   throw std::runtime_error(raise);
                               for (const std::string& name : Names_)
                                   response.AppendContent(name + "=" + request.ContentFields_Value(name) + "\n");
                           }});
    }

private:
    std::vector<std::string> Names_;
};

void CheckHeaderLines(const std::string& output)
{
    const size_t end = output.find("\r\n\r\n");
    fuzz::Check(end != std::string::npos, "no end of the header block");
    // Keeps the CR LF of the last header line, so the search below finds an end for every line.
    const std::string headers = output.substr(0, end + 2);
    size_t start = 0;
    while (start < headers.size()) {
        const size_t lineEnd = headers.find("\r\n", start);
        const std::string line = headers.substr(start, lineEnd - start);
        fuzz::Check(line.find_first_of("\r\n") == std::string::npos, "a header line holds a line break: " + line);
        start = lineEnd + 2;
    }
    fuzz::Check(ktIsValidUtf8(output.substr(end + 4)), "the content is not UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The order of the draws fixes what each input byte means; the body takes all that is left and
    // so comes last.
    FuzzedDataProvider input(data, size);
    std::map<std::string, std::string> variables;
    variables["REQUEST_METHOD"] = input.PickValueInArray({"GET", "POST", "post", "PUT", "HEAD", "BREW"});
    variables["PATH_INFO"] = input.ConsumeRandomLengthString(16);
    variables["SERVER_PROTOCOL"] = "HTTP/1.1";
    const std::string lengthVariable = input.ConsumeBool() ? "CONTENT_LENGTH" : "HTTP_CONTENT_LENGTH";
    const int lengthForm = input.ConsumeIntegralInRange(0, 2);
    const std::string lengthText = lengthForm == 2 ? input.ConsumeRandomLengthString(8) : "";
    std::vector<std::string> names;
    for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i)
        names.push_back(input.ConsumeRandomLengthString(6));
    const std::string body = input.ConsumeRemainingBytesAsString();
    // The true length, half of it (a body of 9 declares 4) or any text, so that short and
    // malformed lengths occur too.
    variables[lengthVariable] = lengthForm == 0 ? std::to_string(body.size())
                                : lengthForm == 1 ? std::to_string(body.size() / 2)
                                                  : lengthText;
    const TEnvironment environment = [&](const std::string& name) {
        const auto found = variables.find(name);
        return found == variables.end() ? std::string() : found->second;
    };

    // The fields, looked up one by one.
    const long long length = ReferenceLength(variables[lengthVariable]);
    // A body over the limit is never read: the gateway answers 413 first.
    const bool read = length > 0 && length <= TWebRequest::kBodyLimit;
    // substr stops at the end of the body when the declared length is larger. With nothing to
    // read, the fields are an empty list, not a malformed body.
    const std::string sent = read ? body.substr(0, static_cast<size_t>(length)) : std::string();
    const auto fields = ReferenceFields(sent);
    // Adding the names really sent lets the lookups hit; a field without "=" is added whole.
    if (fields)
        for (const std::string& field : *fields)
            names.push_back(field.substr(0, field.find('=')));
    {
        std::istringstream stream(body);
        TWebRequest request(environment, stream);
        for (const std::string& name : names) {
            try {
                const std::string value = request.ContentFields_Value(name);
                // Must come before *fields is used below. Check aborts instead of throwing, so the
                // catch cannot swallow a failure.
                fuzz::Check(fields.has_value(), "a malformed body read without an error");
                fuzz::Check(value == ReferenceValue(*fields, name), "field \"" + name + "\" reads \"" + value +
                                                                      "\", the reference \"" +
                                                                      ReferenceValue(*fields, name) + "\"");
            } catch (const EWebRequestError&) {
                fuzz::Check(!fields.has_value(), "a well-formed body raised a decoding error");
            }
        }
    }

    // The whole request, answered.
    std::istringstream stream(body);
    std::ostringstream output;
    // By now the names include the fields sent, so decoded bytes such as "%FF" can reach the
    // content that must be UTF-8. A malformed body is run as well and must still give a complete
    // header block.
    RunCGIRequest([&] { return std::make_unique<TEchoModule>(names); }, {stream, output, environment, nullptr});
    CheckHeaderLines(output.str());
    return 0;
}
