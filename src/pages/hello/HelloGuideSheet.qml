import QtQuick
import Quillon

// The body of a guide sheet of the hello page: its Markdown text.
MyMarkdown {
    property string markdown
    data: markdown
}
