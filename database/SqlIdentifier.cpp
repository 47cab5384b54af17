/*
 * Decides whether a name can stand bare in SQL text and turns a written identifier back into its
 * name. SqlIdentifier leaves a name bare only if its characters allow it and the client library's
 * keyword test, looked up once and kept, does not claim it. IdentifierName undoes either form.
 */
#include "SqlIdentifier.h"

#include "FbClient.h"

#include <dlfcn.h>

namespace {

using TKeywordTest = int (*)(const char*);

// The client library's test for a word its parser reserves, null when the
// library does not offer it (then only the characters decide).
TKeywordTest KeywordTest()
{
    static const TKeywordTest test = [] {
        fbclient::Master();
        // RTLD_NOLOAD finds only a library the process already has, so the call to Master comes
        // first.
        void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return TKeywordTest{};
        auto found = reinterpret_cast<TKeywordTest>(dlsym(library, "KEYWORD_stringIsAToken"));
        dlclose(library); // balances this open; the library stays loaded
        return found;
    }();
    return test;
}

bool IsRegularIdentifier(const std::string& name)
{
    if (name.empty() || name.front() < 'A' || name.front() > 'Z')
        return false;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

std::string SqlIdentifier(const std::string& name)
{
    TKeywordTest isKeyword = KeywordTest();
    if (IsRegularIdentifier(name) && !(isKeyword && isKeyword(name.c_str())))
        return name;
    return fbclient::QuoteName(name);
}

std::string IdentifierName(const std::string& written)
{
    if (written.size() < 2 || written.front() != '"' || written.back() != '"') {
        std::string upper = written;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    std::string name;
    // A doubled quote is added once and its second half skipped: "A""B" gives A"B. The bound
    // leaves out the closing quote.
    for (size_t i = 1; i + 1 < written.size(); ++i) {
        name += written[i];
        if (written[i] == '"' && written[i + 1] == '"')
            ++i;
    }
    return name;
}
