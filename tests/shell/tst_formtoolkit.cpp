/*
 * Drives real widgets through QTest to check the shared form helpers: number-only text boxes,
 * select-on-focus, type-over date pickers and guarded signal connections. init sets the decimal
 * point to a dot and builds a window with two text boxes, with focus on the first. Each test then
 * moves focus into the second box, which is select-on-focus and number-only, by a click, Tab or
 * setFocus. Some tests call the pure checks numberKeyPasses and numberTextPasses directly with a
 * kind string. Others type, paste or click into a box and compare its text. QTEST_MAIN is used
 * because these tests need widgets and a clipboard.
 */
#include "platform/ScriptedUi.h"
#include "shell/FormToolkit.h"
#include "shell/modKestrova.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! The text-box behaviours every form shares: number-only boxes and select-on-focus.
class tst_FormToolkit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aNumberBoxLetsThroughEditingKeysAndItsOwnCharacters_data();
    void aNumberBoxLetsThroughEditingKeysAndItsOwnCharacters();
    void aFloatingNumberBoxTakesAnExponent_data();
    void aFloatingNumberBoxTakesAnExponent();
    void aPasteIsTakenOnlyWhenTypingCouldHaveMadeIt_data();
    void aPasteIsTakenOnlyWhenTypingCouldHaveMadeIt();
    void typingAfterAClickReplacesTheWholeText();
    void typingAfterTabReplacesTheWholeText();
    void aDragOverPartOfTheTextKeepsThatSelection();
    void aNumberBoxEditsWithDeleteAndTheClipboard();
    void aBoxWithoutAKindTakesAnyText();
    void aYearTypedIntoAClickedPickerReplacesTheYear_data();
    void aYearTypedIntoAClickedPickerReplacesTheYear();
    void aGuardedSlotShowsItsErrorAndTheWindowGoesOn();

private:
    //! A window with two boxes, the second one made select-on-focus and number-only.
    void makeWindow();
    // Owns the test window. Both boxes are its children, so the raw pointers stay valid until the
    // next init replaces the window.
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_other = nullptr;
    QLineEdit *m_box = nullptr;
};

void tst_FormToolkit::init()
{
    // Fixed to a dot so decimal typing gives the same result in every test, whatever value was
    // left before.
    modKestrova::gDecimalPoint = u"."_s;
    makeWindow();
}

void tst_FormToolkit::makeWindow()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_other = new QLineEdit(m_window.get());
    m_box = new QLineEdit(m_window.get());
    layout->addWidget(m_other);
    layout->addWidget(m_box);
    FormToolkit::selectOnFocus(m_box);
    FormToolkit::numberOnly({m_box});
    m_window->show();
    m_window->activateWindow();
    // Focus events, which select-on-focus reacts to, arrive only once the window is active, so the
    // test waits for that.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Focus starts on the other box so each test moves it into m_box itself.
    m_other->setFocus();
}

void tst_FormToolkit::aNumberBoxLetsThroughEditingKeysAndItsOwnCharacters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("passes");
    // Kept as ints so they fit the int modifiers column.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // An Integer box passes digits and the minus sign but not letters, blanks, plus or a point,
    // and a Double box adds the point. Editing and moving keys, Tab, and the Ctrl keys for
    // select-all, copy, paste, cut and undo pass. An empty kind lets any key through.
    QTest::newRow("digit") << int(Qt::Key_7) << none << u"7"_s << u"Integer"_s << true;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << u"-"_s << u"Integer"_s << true;
    QTest::newRow("letter") << int(Qt::Key_A) << none << u"a"_s << u"Integer"_s << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << none << u" "_s << u"Integer"_s << false;
    QTest::newRow("plus") << int(Qt::Key_Plus) << none << u"+"_s << u"Integer"_s << false;
    QTest::newRow("point in a whole number") << int(Qt::Key_Period) << none << u"."_s << u"Integer"_s << false;
    QTest::newRow("point in a double") << int(Qt::Key_Period) << none << u"."_s << u"Double"_s << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << u"\b"_s << u"Integer"_s << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QString() << u"Integer"_s << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << QString() << u"Integer"_s << true;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << QString() << u"Integer"_s << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << QString() << u"Integer"_s << true;
    QTest::newRow("End") << int(Qt::Key_End) << none << QString() << u"Integer"_s << true;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << u"\t"_s << u"Integer"_s << true;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << u"\x01"_s << u"Integer"_s << true;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << u"\x03"_s << u"Integer"_s << true;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << u"\x16"_s << u"Integer"_s << true;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << u"\x18"_s << u"Integer"_s << true;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << u"\x1a"_s << u"Integer"_s << true;
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << QString() << u"Integer"_s << true;
    QTest::newRow("any text box") << int(Qt::Key_A) << none << u"a"_s << QString() << true;
}

void tst_FormToolkit::aNumberBoxLetsThroughEditingKeysAndItsOwnCharacters()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(bool, passes);
    // The event is built but never sent, so only the filter's decision is checked.
    const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(FormToolkit::numberKeyPasses(press, kind), passes);
}

void tst_FormToolkit::aFloatingNumberBoxTakesAnExponent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // A floating box takes e or E with a signed exponent. A Double box drops the e from 1e20,
    // leaving 120.
    QTest::newRow("1e20 in a floating box") << FormToolkit::FloatingKind << u"1e20"_s << u"1e20"_s;
    QTest::newRow("-3.4E+38 in a floating box") << FormToolkit::FloatingKind << u"-3.4E+38"_s << u"-3.4E+38"_s;
    QTest::newRow("a word in a floating box") << FormToolkit::FloatingKind << u"1x"_s << u"1"_s;
    QTest::newRow("1e20 in a Double box") << u"Double"_s << u"1e20"_s << u"120"_s;
}

void tst_FormToolkit::aFloatingNumberBoxTakesAnExponent()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    modKestrova::gDecimalPoint = u"."_s;
    QLineEdit box;
    // The kind comes from a callable, here returning the row's kind.
    FormToolkit::numberOnly(&box, [kind] { return kind; });
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), kept);
    // numberTextPasses accepts the typed text exactly when typing kept every character of it.
    QVERIFY(FormToolkit::numberTextPasses(typed, kind) == (typed == kept));
}

void tst_FormToolkit::aPasteIsTakenOnlyWhenTypingCouldHaveMadeIt_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // The box holds 1 with the cursor at its end. A paste is added whole only when each of its
    // characters could have been typed. So -3 gives 1-3 even though that is no number, while any
    // letter or blank rejects the whole paste.
    QTest::newRow("a number") << u"42"_s << u"142"_s;
    QTest::newRow("a negative number") << u"-3"_s << u"1-3"_s;
    QTest::newRow("a word") << u"abc"_s << u"1"_s;
    QTest::newRow("a number with a word") << u"4a2"_s << u"1"_s;
    QTest::newRow("a number with a blank") << u"4 2"_s << u"1"_s;
}

void tst_FormToolkit::aPasteIsTakenOnlyWhenTypingCouldHaveMadeIt()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    m_box->setText(u"1"_s);
    m_box->setFocus();
    m_box->end(false);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), expected);
}

void tst_FormToolkit::typingAfterAClickReplacesTheWholeText()
{
    m_box->setText(u"9999"_s);
    // A click near the left edge still selects the whole text once focus arrives, and typing then
    // replaces it.
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(5, m_box->height() / 2));
    QVERIFY(m_box->hasFocus());
    QCOMPARE(m_box->selectedText(), u"9999"_s);
    QTest::keyClicks(m_box, u"25"_s);
    QCOMPARE(m_box->text(), u"25"_s);
}

void tst_FormToolkit::typingAfterTabReplacesTheWholeText()
{
    m_box->setText(u"9999"_s);
    QTest::keyClick(m_other, Qt::Key_Tab);
    QVERIFY(m_box->hasFocus());
    // Tabbing in selects the text, and the typed x is dropped, leaving 38.
    QTest::keyClicks(m_box, u"3x8"_s);
    QCOMPARE(m_box->text(), u"38"_s);
}

void tst_FormToolkit::aDragOverPartOfTheTextKeepsThatSelection()
{
    m_box->setText(u"123456"_s);
    const int y = m_box->height() / 2;
    // Press near the right end, drag to near the left, then release. The drag covers every digit,
    // and select-on-focus must keep that selection.
    QTest::mousePress(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 5, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, y), m_box->mapToGlobal(QPointF(2, y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_box, &move);
    QTest::mouseRelease(m_box, Qt::LeftButton, {}, QPoint(2, y));
    QCOMPARE(m_box->selectedText(), u"123456"_s);
    // A second click inside the box places the cursor as usual.
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 5, y));
    QVERIFY(!m_box->hasSelectedText());
}

void tst_FormToolkit::aNumberBoxEditsWithDeleteAndTheClipboard()
{
    m_box->setText(u"1234"_s);
    m_box->setFocus();
    QTest::keyClick(m_box, Qt::Key_Home);
    // Delete at Home removes the first digit, 1.
    QTest::keyClick(m_box, Qt::Key_Delete);
    QCOMPARE(m_box->text(), u"234"_s);
    QTest::keyClick(m_box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"234"_s);
    QTest::keyClick(m_box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QString());
    // Two pastes of the copied 234 into the emptied box give 234234.
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), u"234234"_s);
    // A text put in by the program is shown as it is, whatever it holds.
    m_box->setText(u"n/a"_s);
    QCOMPARE(m_box->text(), u"n/a"_s);
}

void tst_FormToolkit::aBoxWithoutAKindTakesAnyText()
{
    auto *free = new QLineEdit(m_window.get());
    // Shared with the lambda, so the kind is read again for each key. Clearing it turns filtering
    // off for the same box.
    auto kind = std::make_shared<QString>(u"Integer"_s);
    FormToolkit::numberOnly(free, [kind] { return *kind; });
    free->show();
    free->setFocus();
    QTest::keyClicks(free, u"a1"_s);
    QCOMPARE(free->text(), u"1"_s);
    kind->clear();
    QTest::keyClicks(free, u"b"_s);
    QCOMPARE(free->text(), u"1b"_s);
}

void tst_FormToolkit::aYearTypedIntoAClickedPickerReplacesTheYear_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("section"); // the part clicked, counted from the left
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each row clicks one part of 2020-05-17 08:30 and types over it, and only that part changes.
    QTest::newRow("year") << u"yyyy-MM-dd"_s << 0 << u"1999"_s << u"1999-05-17"_s;
    QTest::newRow("month") << u"yyyy-MM-dd"_s << 1 << u"11"_s << u"2020-11-17"_s;
    QTest::newRow("day") << u"yyyy-MM-dd"_s << 2 << u"03"_s << u"2020-05-03"_s;
    QTest::newRow("year of a time stamp") << u"yyyy-MM-dd HH:mm:ss"_s << 0 << u"2031"_s << u"2031-05-17 08:30:00"_s;
}

void tst_FormToolkit::aYearTypedIntoAClickedPickerReplacesTheYear()
{
    QFETCH(QString, format);
    QFETCH(int, section);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto *picker = new QDateTimeEdit(m_window.get());
    m_window->layout()->addWidget(picker);
    picker->setDisplayFormat(format);
    picker->setDateTime(QDateTime(QDate(2020, 5, 17), QTime(8, 30)));
    FormToolkit::typeOverSections(picker);
    // Pending events run before the picker's inner line edit is looked up and clicked.
    QCoreApplication::processEvents();
    auto *text = picker->findChild<QLineEdit *>();
    // The middle of the clicked part: its text from the left edge of the box.
    const QString before = picker->text().left(section == 0 ? 2 : section == 1 ? 6 : 9);
    // For 2020-05-17 the prefixes are 20, 2020-0 and 2020-05-1. The click therefore lands 3 pixels
    // right of the middle of the year, month or day.
    const int x = text->fontMetrics().horizontalAdvance(before) + 3;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
    QTest::keyClicks(text, typed);
    QCOMPARE(picker->text(), shown);
}

namespace
{
//! A form whose command fails the first time it runs.
class FailingForm : public QWidget
{
public:
    // Counts runs, so the test can show the second click still reaches the command.
    int runs = 0;
    void command()
    {
        // Throws on the first run only.
        if (++runs == 1) {
            throw std::runtime_error("disk full");
        }
    }
};
} // namespace

void tst_FormToolkit::aGuardedSlotShowsItsErrorAndTheWindowGoesOn()
{
    ScriptedUiScope ui;
    FailingForm form;
    auto *button = new QPushButton(&form);
    auto *spin = new QSpinBox(&form);
    // A member slot that takes none of clicked()'s arguments, and a callable that takes valueChanged()'s.
    connectGuarded(button, &QPushButton::clicked, &form, &FailingForm::command, u"Unexpected error in the form."_s);
    int seen = 0;
    connectGuarded(
        spin, &QSpinBox::valueChanged, &form,
        [&seen](int value) {
            seen = value;
            throw std::runtime_error("bad value");
        },
        u"Unexpected error changing the value."_s);

    // The throw does not escape click(). The guard shows one Exclamation message that starts with
    // the given text and includes the exception's own text.
    button->click();
    QCOMPARE(ui->messages.size(), 1);
    QVERIFY(ui->lastMessage().text.startsWith(u"Unexpected error in the form."_s));
    QVERIFY(ui->lastMessage().text.contains(u"disk full"_s));
    QCOMPARE(ui->lastMessage().icon, MsgIcon::Exclamation);
    // The connection survives the error: the second click runs the command again and adds no
    // message.
    button->click();
    QCOMPARE(form.runs, 2);
    QCOMPARE(ui->messages.size(), 1);

    // The callable receives the new value 7 before it throws, and its own message is added as the
    // second one.
    spin->setValue(7);
    QCOMPARE(seen, 7);
    QCOMPARE(ui->messages.size(), 2);
    QVERIFY(ui->lastMessage().text.startsWith(u"Unexpected error changing the value."_s));
}

QTEST_MAIN(tst_FormToolkit)
#include "tst_formtoolkit.moc"
