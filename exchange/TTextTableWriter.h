#pragma once

class QIODevice;
class TExportSource;

// The grid as plain text for a fixed-width font: columns as wide as their widest text (at most
// MaxColumnWidth characters; longer texts are cut with "~"), two blanks between columns, numbers right
// aligned, a line of dashes under the captions, group captions indented by depth, and the footer summaries
// under a second line of dashes. Line breaks inside a value become blanks. UTF-8, lines ended by CR LF.
class TTextTableWriter
{
public:
    static constexpr int MaxColumnWidth = 60;
    static void Write(const TExportSource& source, QIODevice& device);
};
