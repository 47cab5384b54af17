// A CGI program for testing the gateway: its one action shows the method,
// the path and the decoded values of the form fields named on its command
// line; a field "raise" makes the action fail with that field's value.

#include "CGI_Gateway.h"

#include <iostream>

using namespace webscope;

namespace {

const char* MethodName(TMethodType method)
{
    switch (method) {
    case TMethodType::mtGet: return "GET";
    case TMethodType::mtPut: return "PUT";
    case TMethodType::mtPost: return "POST";
    case TMethodType::mtHead: return "HEAD";
    case TMethodType::mtAny: break;
    }
    return "unknown";
}

class TEchoModule : public TWebModule {
public:
    TEchoModule(std::vector<std::string> names) : FNames(std::move(names))
    {
        Actions.push_back({"WebActionItem_Echo", "/z", true, [this](TWebRequest& q, TWebResponse& r, bool&) {
                               Echo(q, r);
                           }});
    }

private:
    void Echo(TWebRequest& Request, TWebResponse& Response)
    {
        std::string raise = Request.ContentFields_Value("raise");
        if (!raise.empty())
            throw std::runtime_error(raise);
        ++FCalls;
        std::string text = std::string("calls=") + std::to_string(FCalls) + "\nmethod=" +
                           MethodName(Request.MethodType()) + "\npath=" + Request.PathInfo() + "\n";
        for (const std::string& name : FNames)
            text += name + "=[" + Request.ContentFields_Value(name) + "]\n";
        Response.SetContent(TTextPieces(std::move(text)));
    }

    std::vector<std::string> FNames;
    int FCalls = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> names(argv + 1, argv + argc);
    return RunCGIRequest([&] { return std::make_unique<TEchoModule>(names); },
                         {std::cin, std::cout, ProcessEnvironment(), nullptr});
}
