/*
 * Modal dialog for paper size, orientation and margins. It shows a TPageSetup in millimetres and
 * gives back the edited set-up in twips; the static Edit runs it and writes back only on OK.
 */
#pragma once

#include "richtext/TPageSetup.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// Paper size, orientation and margins of a letter, in millimetres.
class TRichTextPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TRichTextPageSetupDialog(const TPageSetup& page, QWidget* parent = nullptr);
    TPageSetup PageSetup() const;

    static bool Edit(QWidget* parent, TPageSetup& page);

private:
    void PaperChosen(int index);
    void Show(const TPageSetup& page);

    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_bottom;
};
