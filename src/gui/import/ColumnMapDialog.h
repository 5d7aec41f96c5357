#pragma once

#include "records/ImportColumnMap.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class RosterSheet;

// "核对导入的列": every column of a roster with its header, a few of its values and the import
// column it goes to ("不导入" leaves it out), for the clerk to change before the check. Shown when
// the names alone did not give every column exactly; "确定" takes the map as it stands.
class TColumnMapFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TColumnMapFrm(const RosterSheet &roster, QWidget *parent = nullptr);

    // The map as the drop-downs show it.
    ImportColumnMap map() const;

    // "确定": refuses a map the import cannot go by, saying why, and stays open.
    void accept() override;

private:
    QComboBox *targetBox(int column);
    void showMissingFields();

    ImportColumnMap m_initial;
    QList<int> m_columns; // the sheet column of each line
    QList<QComboBox *> m_targets; // the drop-down of each line
    QLabel *m_summary;
    QTreeWidget *TLVColumnMap;
    QLabel *m_missing;
    QPushButton *TBColumnMapOk;
    QPushButton *TBColumnMapCancel;
};
