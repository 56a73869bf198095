#pragma once

#include <QString>

// Removes credentials from a text before it reaches a log: the values of credential
// header lines (also folded ones), of JSON members named for a token, session or
// password (also in JSON written as text inside JSON), of such parameters in
// queries, fragments and forms (also percent-encoded, also of a URL inside a URL),
// keys named "…_key", bearer credentials written into any text, a drive's QR session
// in its path, and the user information of URLs.
namespace LogRedact {
QString apply(const QString &text);
}
