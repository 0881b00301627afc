// The one fixed table between document bytes and Qt text: every byte 0..255 maps to one
// character and back (the five bytes that the code page leaves undefined map to their C1 code
// points), so any byte survives painting, typing, the clipboard and drag and drop.
#pragma once

#include <QChar>
#include <QString>
#include <string>
#include <string_view>

namespace cp1252
{

// The character a byte stands for.
char16_t ToUnicode(unsigned char byte);
// The byte of a character, or -1 when the code page has none for it.
int FromUnicode(char16_t ch);

QString ToQString(std::string_view bytes);
// Characters without a byte become '?'.
std::string FromQString(const QString& text);

// The byte upper-cased as the code page's letters go (a search that ignores case compares these).
unsigned char ToUpper(unsigned char byte);
// The same as a table of 256 bytes, for loops over long texts.
const unsigned char* UpperTable();
// Letters, digits and the underscore.
bool IsWordChar(unsigned char byte);
bool IsBlank(unsigned char byte);
// Bytes that draw nothing (control bytes, the soft hyphen, the undefined ones): shown as a box.
bool DrawsAsBox(unsigned char byte);

} // namespace cp1252
