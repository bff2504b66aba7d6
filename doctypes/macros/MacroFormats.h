#pragma once
#include "platform/core/Exception.h"
#include <QString>
class EMacroConvertError : public Exception {
public:
    using Exception::Exception;
};
QString FormatMacroValue(const QString& Value, const QString& Format);
