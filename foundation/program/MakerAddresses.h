#pragma once

#include <QStringView>

// The maker's addresses, shared by the about box and the help menu. Empty in
// this build: an empty address hides the label or entry that would show it.
struct MakerAddressTable {
    QStringView HomePage;    // the web address of the maker's home page
    QStringView SupportMail; // the e-mail address of the support
};
inline constexpr MakerAddressTable MakerAddresses{u"", u""};
