#pragma once

#include <QStringView>

// The maker's addresses, shared by the about box and the help menu. Empty in
// this build: an empty address hides the label or entry that would show it.
struct MakerAddressTable {
    QStringView HomePage;       // the web address of the maker's home page
    QStringView SupportMail;    // the e-mail address of the support
    QStringView ShopPage;       // the online shop
    QStringView UpdatePage;     // where updates of the program are offered
    QStringView SupportPages;   // the support pages
    QStringView NewsletterPage; // where the newsletter is subscribed
};
inline constexpr MakerAddressTable MakerAddresses{u"", u"", u"", u"", u"", u""};
