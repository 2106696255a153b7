/*
 * Holds the shared page geometry, palette and text styles that printed documents are laid out
 * with. The page is A4 in PDF points, and the body area is what is left inside the margins.
 * Colours are fixed RGB values. Each named TextStyle pairs a point size and a weight with one of
 * those colours.
 */
#pragma once

// The one page format, colours and text styles of every printed document, in PDF points.

#include <QColor>
#include <QString>

namespace DocumentPage {
constexpr double width = 595.28;
constexpr double height = 841.89;
constexpr double marginLeft = 36;
constexpr double marginTop = 36;
constexpr double marginRight = 36;
constexpr double marginBottom = 30;
// 595.28 − 36 − 36 = 523.28 points of usable line width.
constexpr double bodyWidth = width - marginLeft - marginRight;
// The bottom margin is narrower than the top: 841.89 − 36 − 30 = 775.89 points.
constexpr double bodyHeight = height - marginTop - marginBottom;
} // namespace DocumentPage

namespace DocumentColour {
inline const QColor accent{0x0B, 0x6E, 0x99};
inline const QColor muted{0x66, 0x70, 0x85};
inline const QColor rule{0xD0, 0xD8, 0xE2};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor black{0x00, 0x00, 0x00};
} // namespace DocumentColour

struct TextStyle {
    int size = 10; // points
    bool bold = false;
    QColor colour = DocumentColour::black;
    // Two styles are equal only when size, boldness and colour all match.
    bool operator==(const TextStyle &) const = default;
};

namespace DocumentText {
inline const TextStyle businessName{16, true, DocumentColour::black};
inline const TextStyle businessLine{9, false, DocumentColour::muted};
inline const TextStyle title{13, true, DocumentColour::accent};
inline const TextStyle number{10, false, DocumentColour::black};
inline const TextStyle date{9, false, DocumentColour::muted};
inline const TextStyle rowLabel{10, false, DocumentColour::muted};
inline const TextStyle rowValue{10, false, DocumentColour::black};
inline const TextStyle tableTitle{11, true, DocumentColour::accent};
inline const TextStyle tableHeader{9, true, DocumentColour::white};
inline const TextStyle tableCell{9, false, DocumentColour::black};
inline const TextStyle totalsLabel{10, false, DocumentColour::black};
inline const TextStyle totalsValue{10, true, DocumentColour::black};
inline const TextStyle note{9, false, DocumentColour::muted};
inline const TextStyle signature{9, false, DocumentColour::muted};
inline const TextStyle footer{8, false, DocumentColour::muted};
} // namespace DocumentText
