#pragma once

#include "ruleeditor/modParentChildDiagram.h"

#include <QDialog>
#include <QString>

#include <memory>

class QGraphicsItem;
class QGraphicsScene;
class QLineEdit;

namespace Ui
{
class frmParentChildDiagram;
}

namespace kestrova
{

class TableBoxItem;

//! The dependency diagram of the current scenario ("Set Foreign Keys"): one child rule at a time
//! (cboTTR), its foreign-key columns (cboFK) with the panel that resolves the chosen one from a
//! parent rule, and below them the child's box linked to one box per foreign key.
class frmParentChildDiagram : public QDialog
{
    Q_OBJECT

public:
    explicit frmParentChildDiagram(QWidget *parent = nullptr);
    ~frmParentChildDiagram() override;

    //! The close box and Escape close the diagram as its Close button does.
    void reject() override;

    QGraphicsScene *scene() const { return m_scene; }
    bool saveOK() const { return mSaveOK; }

    void fInitTTRcbo();
    void fSelectCurrTTR();
    void SelectFK();
    void fTTRArrayAdd(long ttrId, const QString &tableName, long startRange, long endRange);
    void fTTRArrayModify(long ttrId, const QString &tableName, long startRange, long endRange);
    void fTTRArrayDelete(long ttrId);

    void InitDiagram();
    void fMdrawRedraw();
    void HighlightFKLink(const QString &fkColName);
    void ResetLinkHighlight();
    //! The user picked an item of the diagram (a box, one of its parts or a link).
    void MDraw_ObjectEvent(QGraphicsItem *picked);

    bool fValuesChanged() const;
    void fSetHiddenValues();
    bool fValidate(long childStart, long childEnd, long parStart, long parEnd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cboTTR_Click(int index);
    void cboFK_Click(int index);
    void cmdApply_Click();
    void cmdClearOne_Click();
    void cmdClearAll_Click();
    void cmdClose_Click();
    void cmdGenerate_Click();

private:
    void Form_Load();
    //! Stores the panel's edits; with `storeShownKey` (Apply, Generate) also a foreign key that has
    //! no dependency yet, with the values shown.
    void SaveFKSettings(bool storeShownKey = false);
    //! Tells of each key of the child rule that would repeat and widens its range when the user
    //! agrees.
    void offerWiderKeyRanges();
    //! Offers a range that makes the rows the child rule's keys ask for, where whole cycles of its
    //! range make more; then tells when the loaded key asks for fewer rows than the rule makes.
    void offerRangeForTheRows();
    //! Names the tables round each cycle of set keys that holds the child rule.
    void tellKeyCycles();
    //! Names each key of the child rule set in part and offers to set it whole.
    void offerWholeKeys();
    //! Empties the parent side of the panel and switches it on or off.
    void setParentPartEnabled(bool on);
    //! A field's whole number (0 when empty); false with a message when it holds none.
    bool readNumber(QLineEdit *box, long &value);
    //! Shows the rows the panel's values make, in its quantity fields and in the boxes of the child
    //! rule and of the loaded key, as a save would store them.
    void showPanelCounts();
    //! Reads the scenario's rules and dependencies that showPanelCounts counts over.
    void readQuantityModel();

    std::unique_ptr<Ui::frmParentChildDiagram> ui;
    QGraphicsScene *m_scene;
    modParentChildDiagram::RuleArray mTTRArray;
    modParentChildDiagram::QuantityModel mQuantityModel;
    QString mFKColName;
    bool mLoading = false;
    //! The panel's fields take a rule's or a key's stored values: the counts wait for all of them.
    bool mFilling = false;
    bool mSaveOK = false;
    bool mHasDependency = false;
    int mShownTTRRow = -1;
    int mShownFKRow = -1;
    QString mHiddenChildStart;
    QString mHiddenChildEnd;
    QString mHiddenParStart;
    QString mHiddenParEnd;
    QString mHiddenGenerate;
    QString mHiddenQtyGenerate;
    QString mHiddenIncrement;
};

} // namespace kestrova
