#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Plain text as the e-claim screens print it: A4, 12.7 mm margins, the title in a 6.35 mm header and the
// page number in a footer of the same height, the text in a fixed-width font.
void PrintPlainText(QPrinter& printer, const QString& title, const QString& text);
// The same in a maximised print preview.
void PreviewPlainText(const QString& title, const QString& text, QWidget* parent);
