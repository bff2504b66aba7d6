#include "doctypes/macros/MacroFormats.h"
QString FormatMacroValue(const QString& Value, const QString& Format) {
    if (Format.toLower() == u"quote" && Value.contains(u' '))
        return u'"' + Value + u'"';
    if (Format.toLower() == u"file")
        return Value.mid(Value.lastIndexOf(u'\\') + 1);
    return Value;
}
