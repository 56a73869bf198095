#pragma once

#include <QStringView>

// The account forms' input patterns, as the service's own checks read them
// (ECMAScript rules, not in Unicode mode): "\d" is an ASCII digit, "\s" any
// Unicode white space or line end, "." anything but a line end, and lengths
// count UTF-16 units, so a character outside the Basic Multilingual Plane counts
// twice. Written out by hand: QRegularExpression differs on all three.
namespace UserPatterns {

// ^\d{1,10}$
bool uid(QStringView text);
// ^(?!\d+$)[^\s"'`\\@]{1,20}$
bool name(QStringView text);
// ^.+@.+\..+$
bool email(QStringView text);
// (^\d{1,10}$)|(^(?!\d+$)[^\s"'`\\@]{1,20}$)|(^.+@.+\..+$)
bool loginName(QStringView text);
// ^[0-9a-zA-Z_.]{8,20}$
bool passwd(QStringView text);
// ^\d{6}$
bool emailCode(QStringView text);

// What "\s" matches: ECMAScript's WhiteSpace and LineTerminator.
bool isSpace(char16_t c);
// What "." does not match.
bool isLineTerminator(char16_t c);

} // namespace UserPatterns
