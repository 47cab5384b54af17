#pragma once
// Webscope's own opt-in settings, from Webscope.ini beside the program.
// Without the file every setting keeps the page as it always was.

#include <string>

namespace webscope {

struct TWebscopeSettings {
    // [Links] Offer=1: the page ends its table with a link to itself.
    bool OfferLink = false;
    // [Paging] PageSize=N (N > 0): the page shows N rows of the table at a
    // time, with Previous and Next links; 0: the whole table. A page and the
    // row after it are held at once, so a size above kLargestPage is read as it.
    static constexpr int kLargestPage = 10000;
    int PageSize = 0;

    // Reads the file at Path; a missing or irregular file gives the defaults.
    static TWebscopeSettings Read(const std::string& Path);
    // Webscope.ini in the program's folder.
    static TWebscopeSettings ReadBesideProgram();
};

} // namespace webscope
