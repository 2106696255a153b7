#pragma once

// Gives a TrueType or OpenType font another family name, so that a font the program brings
// cannot be mistaken for a font of the same family installed on the machine.

#include <QByteArray>
#include <QString>

#include <optional>

// The font's bytes with its family names (name IDs 1 and 16) replaced; nothing when the
// bytes are not a font with a name table.
std::optional<QByteArray> withFamilyName(const QByteArray &font, const QString &family);
