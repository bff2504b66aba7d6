#include "foundation/settings/PasswordHash.h"

#include <crypt.h>

#include <atomic>
#include <cstring>

namespace {

constexpr char yescryptPrefix[] = "$y$";

std::atomic<quint64> g_hashRuns{0};

const char* hashOnce(const char* text, const char* setting, crypt_data& data) {
    ++g_hashRuns;
    return crypt_rn(text, setting, &data, sizeof data);
}

bool equalInConstantTime(const char* left, const char* right) {
    const size_t length = std::strlen(left);
    if (length != std::strlen(right))
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

// crypt_rn answers a string starting with "*" (or null) for a failure.
bool isFailure(const char* result) {
    return result == nullptr || result[0] == '*';
}

} // namespace

QString HashPassword(const QString& text) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(yescryptPrefix, 0, nullptr, 0, setting, sizeof setting))
        return {};
    crypt_data data{};
    const char* hash = hashOnce(text.toUtf8().constData(), setting, data);
    return isFailure(hash) ? QString() : QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& text, const QString& storedHash) {
    if (!IsPasswordHash(storedHash) || text.contains(QChar(0)))
        return false;
    const QByteArray setting = storedHash.toLatin1();
    crypt_data data{};
    const char* hash = hashOnce(text.toUtf8().constData(), setting.constData(), data);
    return !isFailure(hash) && equalInConstantTime(hash, setting.constData());
}

quint64 passwordHashRuns() {
    return g_hashRuns;
}

bool IsPasswordHash(const QString& value) {
    return value.startsWith(QLatin1String(yescryptPrefix)) && value.size() > 4;
}

QString PasswordCaseFolded(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}
