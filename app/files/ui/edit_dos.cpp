/*
 * Edits the identity of the company on the current row of the DOSSIERS dataset. Most of the form
 * is generated from one table of bindings: load() copies the row into the controls and store()
 * parses the controls back into it. CompanyFiles does the rest, that is, accepting or cancelling
 * the row, the costing method, the logo and the creation of a company. Actions that change the row
 * or reload the form call store() first and stop if it refuses, so what was typed is not lost. A
 * second dialog edits the Arabic columns of the same row.
 */
#include "app/files/ui/edit_dos.h"

#include "app/failure_text.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/wait_box.h"
#include "core/common/clock.h"
#include "core/common/replacing_file.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "registry/register_client.h"
#include "ui_common/enter_moves_focus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

// Decides which control a field gets and how its text is read and shown. Flag is stored as 1 or 0,
// and Choice as the number held in the data of the chosen item.
enum class Kind { Text, Integer, Amount, Date, Flag, Choice };

// One field of the form. The column name does several jobs: it finds the dataset field, keys the
// control and caption maps, and becomes the control's object name, so it must be unique. The
// caption is UTF-8 and is also quoted in the warning for a bad value.
struct Binding
{
    const char* caption;
    const char* column;
    Kind kind;
};

// The identity form's fields, in the order of the form.
const Binding kBindings[] = {
    {"Code", "CODE_DOS", Kind::Text},
    {"Dénomination", "DENOMINATION", Kind::Text},
    {"Activité", "ACTIVITE", Kind::Text},
    {"Adresse", "ADRESSE", Kind::Text},
    {"Code postal", "CODE_POSTAL", Kind::Text},
    {"Commune", "COMMUNE", Kind::Text},
    {"Wilaya", "WILAYA", Kind::Text},
    {"R.C.", "R_C", Kind::Text},
    {"DU", "DATE_RC", Kind::Date},
    {"A. I.", "A_I", Kind::Text},
    {"NIF", "I_F", Kind::Text},
    {"N.I.S.", "NIS", Kind::Text},
    {"Exercice", "DEFAULT_EXER", Kind::Integer},
    {"Téléphone", "TEL", Kind::Text},
    {"Fax", "FAX", Kind::Text},
    {"Portable", "PORTABLE", Kind::Text},
    {"E-Mail", "MAIL", Kind::Text},
    {"Capital social", "CAPITAL", Kind::Amount},
    {"R.I.B.", "RIB", Kind::Text},
    {"Taille entête", "PAMP", Kind::Integer},
    {"Date Factures", "DATE_FACT", Kind::Flag},
    {"Type production", "TYPE_PRODUCTION", Kind::Choice},
    {"Num Fact Mag.", "NUM_FACT_MAGAZIN", Kind::Flag},
    {"Déclarant", "NOM_DECLARANT", Kind::Text},
    {"Timbre", "BAREME_TIMBRE", Kind::Integer},
    {"Code dossier paie", "CODE_DOS_PAIE", Kind::Text},
};

// Looks the kind up again from the column name, since the control map does not hold it. A column
// absent from the table counts as text.
Kind kindOf(const char* column)
{
    for (const Binding& b : kBindings)
        if (qstrcmp(b.column, column) == 0)
            return b.kind;
    return Kind::Text;
}

} // namespace

// Builds the controls from the bindings and fills them at the end. The dataset must already be on
// the company to edit, or in insert state for a new one, because its state is read here to decide
// whether the code can be typed.
TEDIT_DOS::TEDIT_DOS(FilesEnv env, CompanyFiles& files, DialogRunner& dialogs,
                     registry::RegisterClient* registerClient, bool costingEnabled, QWidget* parent)
    : QDialog(parent), m_env(std::move(env)), m_files(files), m_dialogs(dialogs),
      m_registerClient(registerClient)
{
    setObjectName(QStringLiteral("EDIT_DOS"));
    setWindowTitle(QStringLiteral("Informations dossier"));
    auto* form = new QGridLayout;
    int row = 0;
    int col = 0;
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    for (const Binding& b : kBindings) {
        const QString column = QLatin1String(b.column);
        QWidget* w = nullptr;
        if (b.kind == Kind::Flag) {
            auto* box = new QCheckBox(QString::fromUtf8(b.caption), this);
            // The caption alone does not say what the box switches between, so this flag gets a
            // tooltip for its two states.
            if (column == QLatin1String("DATE_FACT"))
                box->setToolTip(
                    QStringLiteral("Coché : la date de facture est la date système ; non coché : la date "
                                   "de la dernière facture"));
            w = box;
            // A check box shows its own caption, so it gets no label and takes the second cell to
            // line up with the other controls.
            form->addWidget(box, row, col + 1);
        } else if (b.kind == Kind::Choice) {
            // The production types by the menus they give, rather than a number to remember.
            auto* box = new QComboBox(this);
            for (int i = 0; i < productionTypes().size(); ++i)
                box->addItem(productionTypes()[i], i);
            w = box;
            form->addWidget(new QLabel(QString::fromUtf8(b.caption), this), row, col);
            form->addWidget(box, row, col + 1);
        } else {
            auto* edit = new QLineEdit(this);
            // Only text is limited to the size of its field. Dates and amounts are parsed first,
            // so the length of what is typed says nothing about what is stored; a size of 0 sets
            // no limit.
            if (const vorta::data::Field* f = d.findField(column); f && b.kind == Kind::Text && f->size() > 0)
                edit->setMaxLength(f->size());
            w = edit;
            form->addWidget(new QLabel(QString::fromUtf8(b.caption), this), row, col);
            form->addWidget(edit, row, col + 1);
        }
        w->setObjectName(column);
        m_controls.insert(column, w);
        m_captions.insert(column, QString::fromUtf8(b.caption));
        // Thirteen fields go in each pair of label and control columns. The 26 bindings fill two
        // pairs exactly, "Code" to "Exercice" and then "Téléphone" to "Code dossier paie", which
        // leaves row 0 of a third pair for the costing method. A binding added to the table moves
        // that box down.
        if (++row == 13) {
            row = 0;
            col += 2;
        }
    }
    DBEdit1 = qobject_cast<QLineEdit*>(m_controls.value(QStringLiteral("CODE_DOS")));
    // The code can be typed only while the company is being created; for an existing one the box
    // is read-only to the user.
    DBEdit1->setEnabled(d.state() == vorta::data::DatasetState::Insert);

    TYPE_DOSSIER = new QComboBox(this);
    // Kept out of the control map: load() and store() do not treat it as a column, and its value
    // passes through CompanyFiles.
    TYPE_DOSSIER->setObjectName(QStringLiteral("TYPE_DOSSIER"));
    TYPE_DOSSIER->addItems(costingMethods());
    TYPE_DOSSIER->setEnabled(costingEnabled);
    form->addWidget(new QLabel(QStringLiteral("Méthode"), this), row, col);
    form->addWidget(TYPE_DOSSIER, row, col + 1);

    DBImage1 = new QLabel(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setFixedSize(160, 120);
    DBImage1->setFrameShape(QFrame::Box);
    DBImage1->setAlignment(Qt::AlignCenter);
    // A label has no signals for a double click or a context menu, so eventFilter() watches for
    // both.
    DBImage1->installEventFilter(this);
    logoMenu = new QMenu(this);
    connect(logoMenu->addAction(QStringLiteral("Charger")), &QAction::triggered, this,
            &TEDIT_DOS::Charger1Click);
    connect(logoMenu->addAction(QStringLiteral("Enregistrer")), &QAction::triggered, this,
            &TEDIT_DOS::Enregistrer1Click);
    connect(logoMenu->addAction(QStringLiteral("Effacer")), &QAction::triggered, this,
            &TEDIT_DOS::Effacer1Click);

    rc_number = new QLineEdit(this);
    rc_number->setObjectName(QStringLiteral("rc_number"));
    auto* rc = new QHBoxLayout;
    rc->addWidget(new QLabel(QStringLiteral("Infos depuis site C.N.R.C. :"), this));
    rc->addWidget(rc_number);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    Button1 = new QPushButton(QStringLiteral("Ajouter Fond"), this);
    SpeedButton1 = new QPushButton(QString::fromUtf8("عربي"), this);
    // Otherwise Enter in a text box could press one of these buttons.
    for (QPushButton* b : {BitBtn1, BitBtn2, Button1, SpeedButton1})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(DBImage1, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rc);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TEDIT_DOS::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TEDIT_DOS::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TEDIT_DOS::Button1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TEDIT_DOS::SpeedButton1Click);
    connect(DBEdit1, &QLineEdit::editingFinished, this, &TEDIT_DOS::DBEdit1Exit);
    // activated reports only a choice made by the user, so setting the index in FormCreate() does
    // not write the method back.
    connect(TYPE_DOSSIER, &QComboBox::activated, this, [this](int) { TYPE_DOSSIERExit(); });

    widgets::EnterMovesFocus::install(this);
    // Installed after the Enter filter, so it sees the key first: Enter in the register box looks up.
    rc_number->installEventFilter(this);
    // Must come last, as it fills controls created above, down to the logo label.
    FormCreate();
}

TEDIT_DOS::~TEDIT_DOS() = default;

// The costing method is set apart from load() because it has no bound column. A later load(),
// after a register lookup, therefore leaves the chosen method as it is.
void TEDIT_DOS::FormCreate()
{
    load();
    TYPE_DOSSIER->setCurrentIndex(m_files.costingMethodIndex());
}

// Overwrites each control with the value of the row, so anything typed and not yet stored is lost.
// Columns the dataset does not have are skipped and their controls stay as they are.
void TEDIT_DOS::load()
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        const vorta::data::Field* f = d.findField(it.key());
        if (!f)
            continue;
        const Kind kind = kindOf(it.key().toLatin1().constData());
        if (auto* box = qobject_cast<QCheckBox*>(it.value())) {
            // Only 1 counts as checked; any other number shows as unchecked.
            box->setChecked(f->asInt() == 1);
            continue;
        }
        if (auto* choice = qobject_cast<QComboBox*>(it.value())) {
            // With nine known types, numbered 0 to 8, a stored 12 is not found: an item "12"
            // carrying 12 is appended at index 9 and selected. A later load finds that item, so it
            // is not added twice.
            const int index = choice->findData(int(f->asInt()));
            if (index < 0) // a type this program does not name keeps its number
                choice->addItem(QString::number(f->asInt()), int(f->asInt()));
            choice->setCurrentIndex(index < 0 ? choice->count() - 1 : index);
            continue;
        }
        auto* edit = qobject_cast<QLineEdit*>(it.value());
        // Null leaves the box empty rather than showing a zero or a date, and store() turns an
        // empty box of these kinds back into null.
        if (f->isNull())
            edit->clear();
        else if (kind == Kind::Date)
            edit->setText(formatDate(f->asDate()));
        else if (kind == Kind::Amount)
            edit->setText(formatNumber(f->asMoney(), QStringLiteral("#,0.00")));
        else if (kind == Kind::Integer)
            edit->setText(QString::number(f->asInt()));
        else
            edit->setText(f->asString());
    }
    showLogo();
}

// Writes the controls into the row without posting it. It returns false at the first value that
// cannot be parsed, after warning and moving the focus there; fields handled before that one are
// already in the row, which stays in edit. Callers must stop on false.
bool TEDIT_DOS::store()
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    // A row being inserted is already editable, and calling edit() only when needed keeps its
    // state.
    if (!d.isEditing())
        d.edit();
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        vorta::data::Field* f = d.findField(it.key());
        if (!f)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(it.value())) {
            // Writes only on a real change. A stored 2 shows as unchecked, and if the box is left
            // alone it stays 2 instead of becoming 0.
            if ((f->asInt() == 1) != box->isChecked())
                f->setValue(box->isChecked() ? 1 : 0);
            continue;
        }
        if (auto* choice = qobject_cast<QComboBox*>(it.value())) {
            const QVariant chosen = choice->currentData();
            // A null column stays null while the first type, 0, is selected; any other choice is
            // written.
            if (f->isNull() ? chosen.toInt() != 0 : f->asInt() != chosen.toInt())
                f->setValue(chosen);
            continue;
        }
        const QString text = qobject_cast<QLineEdit*>(it.value())->text().trimmed();
        const Kind kind = kindOf(it.key().toLatin1().constData());
        QVariant value;
        bool ok = true;
        // Clearing a date, a number or an amount is valid and stores null. Text is handled further
        // down because it can be empty without being null.
        if (text.isEmpty() && kind != Kind::Text) {
            value = QVariant();
        } else if (kind == Kind::Date) {
            const std::optional<QDate> date = parseDate(text, m_env.clock.today().year());
            ok = date.has_value();
            if (ok)
                value = *date;
        } else if (kind == Kind::Amount) {
            // Spaces between thousands are removed first, so "1 250 000.50" is parsed as
            // 1250000.50.
            const std::optional<Money> amount = Money::parse(QString(text).remove(u' '));
            ok = amount.has_value();
            if (ok)
                value = QVariant::fromValue(*amount);
        } else if (kind == Kind::Integer) {
            // ok becomes false for text such as "12a" and for a number too large for an int.
            value = text.toInt(&ok);
        } else {
            // Text is stored as typed, outer spaces included; the trimmed copy serves only the
            // parsing and the warning. An empty box over a null field is skipped, so opening and
            // saving the form does not turn nulls into empty strings.
            value = qobject_cast<QLineEdit*>(it.value())->text();
            if (value.toString().isEmpty() && f->isNull())
                continue;
        }
        if (!ok) {
            m_env.ui.warn(
                QStringLiteral("Valeur incorrecte pour « %1 » : %2").arg(m_captions.value(it.key()), text));
            it.value()->setFocus();
            return false;
        }
        // Unchanged fields are not set, so the row records only what the user altered.
        if (f->value() != value)
            f->setValue(value);
    }
    // Reached only when each value was accepted. It covers an index set from code, which does not
    // emit activated.
    m_files.setCostingMethod(TYPE_DOSSIER->currentIndex());
    return true;
}

void TEDIT_DOS::TYPE_DOSSIERExit()
{
    m_files.setCostingMethod(TYPE_DOSSIER->currentIndex());
}

// Checks the code of a new company as soon as its box is left, instead of waiting for OK. A
// returned text is the reason for the refusal, and no text means the code is accepted.
void TEDIT_DOS::DBEdit1Exit()
{
    if (m_env.dm.DOSSIERS().state() != vorta::data::DatasetState::Insert)
        return;
    if (const std::optional<QString> refusal = m_files.checkNewCode(DBEdit1->text().trimmed())) {
        DBEdit1->setFocus();
        m_env.ui.warn(*refusal);
    }
}

// Stores the form, then lets CompanyFiles accept the row. The dialog closes only if accept()
// returns true; a failure is shown as a warning and the form stays open with its values.
void TEDIT_DOS::BitBtn1Click()
{
    if (!store())
        return;
    // Read before accept(), while the row still tells a new company from an existing one.
    const bool creating = m_env.dm.DOSSIERS().state() == vorta::data::DatasetState::Insert;
    // Creating the database takes a while: its steps are shown as they go.
    std::unique_ptr<StepsBox> waiting;
    if (creating) {
        waiting =
            std::make_unique<StepsBox>(this, QStringLiteral("Patientez SVP!"), int(creationSteps().size()));
        waiting->show(0, creationSteps().first());
        // The callback holds a plain pointer to the steps box. It must be removed before the box
        // is destroyed, both after success and in the catch block, or a later creation would call
        // into a box that is gone.
        m_files.setCreationProgress([box = waiting.get()](const CreationProgress& p) {
            box->show(p.step, p.caption, p.done, p.total);
        });
    }
    bool close = false;
    try {
        close = m_files.accept();
    } catch (const std::exception& e) {
        m_files.setCreationProgress({});
        // The box goes before the warning appears, so it does not stay on screen behind the
        // message.
        waiting.reset();
        m_env.ui.warn(failureText(e));
        return;
    }
    m_files.setCreationProgress({});
    waiting.reset();
    if (close)
        accept();
}

// Cancels the row before closing. It names QDialog::reject() explicitly, because the reject() of
// this class calls back here and would recurse without end.
void TEDIT_DOS::BitBtn2Click()
{
    m_files.cancel();
    QDialog::reject();
}

// QDialog calls this for Escape and for the window's close button, so those also cancel the row as
// the button does.
void TEDIT_DOS::reject()
{
    BitBtn2Click();
}

// Shows the logo of the row, or clears the label when the column is missing, null or not a
// readable image. The proportions are kept: an image of 800 x 400 is shown as 160 x 80 in the 160
// x 120 label.
void TEDIT_DOS::showLogo()
{
    const vorta::data::Field* logo = m_env.dm.DOSSIERS().findField(QStringLiteral("LOGO"));
    QPixmap pixmap;
    if (logo && !logo->isNull())
        pixmap.loadFromData(logo->value().toByteArray());
    if (pixmap.isNull())
        DBImage1->clear();
    else
        DBImage1->setPixmap(pixmap.scaled(DBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TEDIT_DOS::Charger1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), fileDialogFolder(m_env.paths),
                                                      QStringLiteral("Jpeg (*.jpg)"));
    if (file.isEmpty())
        return;
    // Short-circuits: if a typed value is refused, the logo is not loaded and the picture stays as
    // it was.
    if (store() && m_files.loadLogo(file))
        showLogo();
}

void TEDIT_DOS::Enregistrer1Click()
{
    const vorta::data::Field* logo = m_env.dm.DOSSIERS().findField(QStringLiteral("LOGO"));
    if (!logo || logo->isNull())
        return;
    const QString file = QFileDialog::getSaveFileName(
        this, QString(), fileDialogFolder(m_env.paths, QStringLiteral("logo.jpg")),
        QStringLiteral("Jpeg (*.jpg)"));
    if (file.isEmpty())
        return;
    // The image is decoded and written again as JPEG at quality 100, so the file is not a byte
    // copy of the column.
    QImage image = QImage::fromData(logo->value().toByteArray());
    try {
        ReplacingFile out(file);
        if (image.isNull() || !image.save(&out.device(), "JPG", 100))
            throw std::runtime_error("logo");
        // Committed only after the whole image was written. A failed save throws before this
        // point.
        out.commit();
    } catch (const FileWriteError& e) {
        // This exception carries its own message, so it is caught before the general clause. The
        // text of the "logo" exception is never shown; it only leads to the message naming the
        // file.
        m_env.ui.warn(e.message());
    } catch (const std::exception&) {
        m_env.ui.warn(QStringLiteral("Enregistrement impossible du logo dans %1").arg(file));
    }
}

// Changes only the row being edited; the picture is then redrawn from it.
void TEDIT_DOS::Effacer1Click()
{
    if (!store())
        return;
    m_files.clearLogo();
    showLogo();
}

// Hands the chosen picture to CompanyFiles. Unlike the logo commands it does not store the form
// first.
void TEDIT_DOS::Button1Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), fileDialogFolder(m_env.paths),
                                                      QStringLiteral("Jpeg (*.jpg)"));
    if (!file.isEmpty())
        m_files.addBackground(file);
}

// The Arabic dialog works on the same row, so the form is stored before it opens. Nothing is
// reloaded afterwards, since none of its columns has a box on this form.
void TEDIT_DOS::SpeedButton1Click()
{
    if (!store())
        return;
    TAR_DOS_INFO arabic(m_env.dm.DOSSIERS(), this);
    m_dialogs.run(arabic);
}

// Looks the company up by its register number and shows the row again. The form is stored first
// because load() would otherwise overwrite what was typed.
void TEDIT_DOS::RechercherCnrcRefRc(const QString& registerNumber)
{
    if (!store())
        return;
    if (m_registerClient) {
        m_registerClient->lookUpCompanyFile(m_env.dm.DOSSIERS(), registerNumber);
    } else {
        // With no client configured, a stand-by object takes the same row and number and has the
        // interaction object to tell the user why nothing was found.
        registry::NullRegisterClient none(m_env.ui);
        none.lookUp(m_env.dm.DOSSIERS(), registerNumber);
    }
    load();
}

// Returning true consumes the event. For Enter in the register box this stops the key from also
// moving the focus to the next control; other events go on to QDialog.
bool TEDIT_DOS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rc_number && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RechercherCnrcRefRc(rc_number->text());
            return true;
        }
    }
    if (watched == DBImage1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Charger1Click();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            logoMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ TAR_DOS_INFO

TAR_DOS_INFO::TAR_DOS_INFO(vorta::data::Dataset& dossiers, QWidget* parent)
    : QDialog(parent), m_dossiers(dossiers)
{
    setObjectName(QStringLiteral("AR_DOS_INFO"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QString::fromUtf8("معلومات المؤسسة"));
    auto* form = new QFormLayout;
    // Builds one labelled box tied to a column and returns it so that the Enter order can refer to
    // it. The inner lambda keeps the column as a plain pointer, so the names passed in must be
    // string literals, which outlive the dialog.
    auto add = [&](const char* label, const char* column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(column));
        edit->setText(m_dossiers.field(QLatin1String(column)).asString());
        if (const int size = m_dossiers.field(QLatin1String(column)).size(); size > 0)
            edit->setMaxLength(size);
        // What is typed goes into the row at once, as a bound box does.
        connect(edit, &QLineEdit::textEdited, this, [this, column](const QString& text) {
            if (!m_dossiers.isEditing())
                m_dossiers.edit();
            m_dossiers.field(QLatin1String(column)).setValue(text);
        });
        edit->installEventFilter(this);
        form->addRow(QString::fromUtf8(label), edit);
        return edit;
    };
    DENOMINATION_AR = add("التسمية ", "DENOMINATION_AR");
    ACTIVITE_AR = add("النشاط", "ACTIVITE_AR");
    ADRESSE_AR = add("العنوان", "ADRESSE_AR");
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("معلومات المؤسسة"), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter walks from the name to the activity, the address and then OK, where a further key press
// can confirm. The key is consumed in each box, so it does not reach the dialog's own handling of
// Enter.
bool TAR_DOS_INFO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DENOMINATION_AR)
                ACTIVITE_AR->setFocus();
            else if (watched == ACTIVITE_AR)
                ADRESSE_AR->setFocus();
            else if (watched == ADRESSE_AR)
                OK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorta::files
