import QtQuick
import Quillon

// A help button's sheet content: its help text as Markdown.
MyMarkdown {
    property string markdown: ""
    data: markdown
}
