/*
 * Finds a relation's domain by exact name, and turns stored trigger codes and sources into text
 * for display or DDL.
 */
#include "CatalogueTypes.h"

#include <cctype>

const TCatalogueDomain* TCatalogueRelation::FindDomain(const std::string& name) const
{
    // The pointer leads into Domains and is valid only until that vector changes.
    for (const TCatalogueDomain& domain : Domains)
        if (domain.Name == name)
            return &domain;
    return nullptr;
}

std::string TriggerEventText(int type)
{
    static const char* const kActions[] = {"", "INSERT", "UPDATE", "DELETE"};
    std::string text = (type - 1) % 2 == 0 ? "BEFORE" : "AFTER";
    const char* joiner = " ";
    // Events sit in pairs of bits, the first in the lowest. Type 17 is odd, so BEFORE; its slots
    // are 9, binary 10 01, which reads INSERT, then UPDATE.
    for (int slots = (type + 1) / 2; slots != 0; slots >>= 2) {
        text += joiner;
        text += kActions[slots & 3];
        joiner = " OR ";
    }
    return text;
}

std::string SourceBody(const std::string& source, const std::string& keyword)
{
    size_t start = source.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    // Only the source is folded to upper case, so the keyword must be passed in upper case.
    bool hasKeyword = source.size() - start >= keyword.size();
    for (size_t i = 0; hasKeyword && i < keyword.size(); ++i)
        hasKeyword = std::toupper(static_cast<unsigned char>(source[start + i])) == keyword[i];
    if (hasKeyword)
        start = source.find_first_not_of(" \t\r\n", start + keyword.size());
    if (start == std::string::npos)
        return {};
    size_t end = source.find_last_not_of(" \t\r\n");
    return source.substr(start, end + 1 - start);
}
