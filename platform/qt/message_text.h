// The text of a message box, shown so that it can be read whole.
#pragma once
#include <QMessageBox>
#include <QString>
#include <string>

namespace sv {

// Messages name files and folders the user chose, so the text is shown as
// plain text (Qt would read a first line holding a tag, "<b>.wav", as rich
// text), and a long run without a place to break (a file name of 255 bytes)
// is given zero-width break points, or the box would grow past the screen
// and cut the name off.
inline QString breakableMessage(const std::string& text) {
    constexpr int kLongestRun = 40;
    const QString in = QString::fromStdString(text);
    QString out;
    out.reserve(in.size() + in.size() / kLongestRun);
    int run = 0;
    for (int i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c.isSpace() || c == QLatin1Char('/')) {
            run = 0;
        } else if (++run > kLongestRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

inline void setMessageText(QMessageBox& box, const std::string& text) {
    box.setTextFormat(Qt::PlainText);
    box.setText(breakableMessage(text));
}

} // namespace sv
