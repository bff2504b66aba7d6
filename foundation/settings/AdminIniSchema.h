#pragma once

#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"

#include <variant>
#include <vector>

class IniFile;

// The sections and keys of admin.ini, one row per key, in the order in which
// they are read and written. SetDefaults, ReadAdminIni and WriteAdminIni are
// driven by this table; the rows with a rule of their own carry it as hooks.

enum AdminIniKeyFlag : unsigned {
    Written = 1,           // WriteAdminIni writes the key back
    Inverted = 2,          // the key has the opposite sense of its field
    LowerCase = 4,         // lower-cased on reading and writing
    TrailingBackslash = 8, // a "\" is added on reading when the value ends in none
    DottedList = 16,       // ".a.b." form: a "." is put at both ends when writing
    ByteRange = 32,        // 0 to 255; a value outside keeps the default
};

using AdminIniField = std::variant<std::monostate, bool TConfiguration::*, int TConfiguration::*,
                                   QString TConfiguration::*, double TConfiguration::*>;
using AdminIniValue = std::variant<std::monostate, bool, int, double, const char*>;

struct AdminIniKey;
using AdminIniReadRule = void (*)(TConfiguration&, const IniFile&, const AdminIniKey&);
using AdminIniWriteRule = void (*)(TConfiguration&, IniFile&, const AdminIniKey&);

struct AdminIniKey {
    const char* section;
    const char* key;
    AdminIniField field;        // monostate for keys that no field holds directly
    AdminIniValue defaultValue; // the field's built-in value
    unsigned flags = 0;
    AdminIniReadRule read = nullptr;   // replaces the plain read
    AdminIniWriteRule write = nullptr; // replaces the plain write (only for Written rows)

    bool written() const { return flags & Written; }
    // Keys that grant rights: never taken from an archive's options.
    bool grantsRights() const;
};

const std::vector<AdminIniKey>& AdminIniKeys();

// The sections of lines, in reading order, and whether WriteAdminIni writes them.
struct AdminIniLineSection {
    const char* section;
    bool written;
};
const std::vector<AdminIniLineSection>& AdminIniLineSections();

// Raised by WriteAdminIni after the file has been saved, or when it cannot be saved.
class EAdminIniError : public Exception {
public:
    using Exception::Exception;
};
