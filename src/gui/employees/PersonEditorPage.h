#pragma once

#include "records/PersonSaveCheck.h"
#include "records/PersonStore.h"
#include "gui/ui/TitledPage.h"

#include <optional>

class Session;
class PersonForm;
class QLineEdit;
class QPushButton;
class DepartmentPicker;
struct DepartmentNode;
class Database;

// The employee editor: adds a new employee to a department (add mode) or changes an existing
// one (update mode). The header's caption shows the mode.
class PersonEditorPage : public TitledPage
{
    Q_OBJECT
public:
    explicit PersonEditorPage(const Session &session, QWidget *parent = nullptr);

    DepartmentPicker *deptPicker() const { return TTVLB; }
    PersonForm *form() const { return m_form; }

    // Add mode for a new employee of the given department; showing the page clears the fields.
    void prepareAdd(int deptId, const QString &deptName);
    // Update mode with every field loaded from the employee. When the employee or its
    // department no longer exists the user is told and the page stays as it was: false.
    bool prepareUpdate(int personId);
    bool isAddMode() const;

    void ResetPersonEditor();

    // TeTS_AddMyLXShow
    void pageShown() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TBMyLXCommitClick();
    enum class Mode
    {
        Add,
        Update
    };

    bool validate();
    // Asks about what the checks before saving found; true when the clerk chose to save.
    bool confirmConcerns();
    void insertPerson();
    void updatePerson();
    // The form's values in the order the columns are written, as typed.
    PersonValues formValues() const;
    void TeSpeedButton1Click();
    void TTVLBDblClick(const DepartmentNode &department);
    void setMode(Mode mode);

    Database &m_database;
    const Session &m_session;
    Mode m_mode = Mode::Add;
    // The employee update mode writes to; TEMyLXID shows it.
    int m_personId = 0;
    // What update mode showed when it opened the record: only changes since are questioned.
    std::optional<PersonIdentity> m_loaded;
    // The employee as opened: the save is refused when another seat has changed it since.
    std::optional<PersonRecord> m_loadedRecord;
    PersonForm *m_form;
    QLineEdit *TEMyLXID;
    DepartmentPicker *TTVLB;
    QPushButton *TBMyLXCommit;
    QPushButton *TBMyLXClear;
    QPushButton *TBBack;
};
