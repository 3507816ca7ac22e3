// Text between the controls (QString) and the core (bytes).
#pragma once

#include <string>

#include <QFile>
#include <QString>

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

// A path as the file system takes it: the local 8-bit encoding, never cut.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Typed text <-> the system's 8-bit character set (Windows-1252), in which
// keys and the components' boxes are; ToCp1252 raises EConvertError for a
// character outside it.
inline std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toUtf8().toStdString()); }
inline QString FromCp1252(const std::string& bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

// ToCp1252 for a password: the copies made on the way are wiped.
inline std::string SecretToCp1252(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    WipeMemory(utf8.data(), static_cast<std::size_t>(utf8.size()));
    try {
        std::string key = Utf8ToCp1252(bytes);
        WipeString(bytes);
        return key;
    } catch (...) {
        WipeString(bytes);
        throw;
    }
}

// Overwrites a secret held in a QString that nothing else shares, then
// empties it; a shared one (the text of a box) is only let go.
inline void WipeQString(QString& text) {
    if (text.isDetached()) WipeMemory(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

// A masked entry as a key: SecretToCp1252, and the entry wiped whatever
// happens.
inline std::string TakeSecretCp1252(QString& entry) {
    try {
        std::string key = SecretToCp1252(entry);
        WipeQString(entry);
        return key;
    } catch (...) {
        WipeQString(entry);
        throw;
    }
}

}  // namespace morvane
