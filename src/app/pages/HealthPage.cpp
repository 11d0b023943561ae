/*
 * Builds the password health page: a breached-hash file chooser, a run button, four count labels,
 * a status line and a findings table. A run clears the old report and hands a cancellable job to
 * the navigator's long work. The job checks the database and returns a closure that shows the new
 * report, or drops it if the run was cancelled, failed or a lock came in between. Activating a
 * finding makes its record current in the record cursor, narrowing the cursor to that one record
 * when the list lacks it, and asks for the editor. Each lock clears the report.
 */
#include "app/pages/HealthPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/ErrorText.h"
#include "app/LongWork.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "store/RecordCursor.h"

namespace karvel {

using health::FindingKind;

namespace {

// The role under which each description cell keeps its finding's guid; openFinding reads it back
// from column 0.
constexpr int kGuidRole = Qt::UserRole;

QLabel* plainLabel(QWidget* parent, const QString& name) {
    QLabel* label = makeLabel(parent, name);
    // Descriptions and file names come from elsewhere: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

HealthPage::HealthPage(Navigator& nav, RecordCursor& cursor) : nav_(nav), cursor_(cursor) {
    setObjectName(QStringLiteral("Tab_Health"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* exit = makeButton(this, QStringLiteral("Exit_Tab_Health"), QStringLiteral("back"));
    title_ = plainLabel(this, QStringLiteral("l_health_title"));
    top->addWidget(exit);
    top->addWidget(title_, 1);
    layout->addLayout(top);

    auto* breachedRow = new QHBoxLayout;
    breachedLabel_ = plainLabel(this, QStringLiteral("L_Health_Breached"));
    breachedFile_ = new QLineEdit(this);
    breachedFile_->setObjectName(QStringLiteral("v_breached_file"));
    breachedFile_->setReadOnly(true);
    chooseBreached_ =
        makeButton(this, QStringLiteral("B_Health_Breached"), QStringLiteral("database"));
    clearBreached_ =
        makeButton(this, QStringLiteral("B_Health_Breached_Clear"), QStringLiteral("close"));
    breachedRow->addWidget(breachedLabel_);
    breachedRow->addWidget(breachedFile_, 1);
    breachedRow->addWidget(chooseBreached_);
    breachedRow->addWidget(clearBreached_);
    layout->addLayout(breachedRow);

    run_ = new QPushButton(this);
    run_->setObjectName(QStringLiteral("B_Health_Run"));
    layout->addWidget(run_, 0, Qt::AlignLeft);

    // This order fixes the index meaning of counts_ that showReport relies on: 0 weak, 1 reused, 2
    // old, 3 breached.
    const char* countNames[] = {"l_health_weak", "l_health_reused", "l_health_old",
                                "l_health_breached"};
    for (int i = 0; i < 4; ++i) {
        counts_[i] = plainLabel(this, QLatin1String(countNames[i]));
        layout->addWidget(counts_[i]);
    }
    status_ = plainLabel(this, QStringLiteral("l_health_status"));
    layout->addWidget(status_);

    findings_ = new QTableWidget(0, 3, this);
    findings_->setObjectName(QStringLiteral("StringGrid_Health"));
    findings_->setSelectionBehavior(QAbstractItemView::SelectRows);
    findings_->setSelectionMode(QAbstractItemView::SingleSelection);
    findings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    findings_->setWordWrap(false);
    findings_->verticalHeader()->hide();
    findings_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(findings_, 1);

    connect(exit, &QToolButton::clicked, this, [this] { Exit_Tab_HealthClick(); });
    connect(chooseBreached_, &QToolButton::clicked, this, [this] { B_Health_BreachedClick(); });
    connect(clearBreached_, &QToolButton::clicked, breachedFile_, &QLineEdit::clear);
    connect(run_, &QPushButton::clicked, this, [this] { B_Health_RunClick(); });
    // A double click or Enter on a row.
    connect(findings_, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { openFinding(index.row()); });
    // At the lock no description stays on the page.
    connect(&nav_, &Navigator::lockFired, this, [this] { clearReport(); });
    // openFinding may leave the cursor on a single-record query; the next return to Main reloads
    // the vault list once and clears the flag first.
    connect(&nav_, &Navigator::pageChanged, this, [this](Page now) {
        if (now == Page::Main && listNarrowed_) {
            listNarrowed_ = false;
            nav_.recordsChanged(lists::Vault);
        }
    });
    retranslate();
}

void HealthPage::retranslate() {
    title_->setText(tr("Password health"));
    breachedLabel_->setText(tr("Breached password list:"));
    breachedFile_->setPlaceholderText(tr("none (not checked)"));
    chooseBreached_->setToolTip(tr("Choose the list of breached password hashes"));
    clearBreached_->setToolTip(tr("Check without the list"));
    run_->setText(tr("Check the passwords"));
    findings_->setHorizontalHeaderLabels({tr("Description"), tr("Kind"), tr("Detail")});
    // A held report is shown again so its counts and kind names take the new language; with none
    // the labels stay empty.
    if (hasReport_) showReport();
}

void HealthPage::Exit_Tab_HealthClick() {
    nav_.Change_2_Main_Tab();
}

void HealthPage::B_Health_BreachedClick() {
    // Taken before the modal file dialog so that a lock fired while it was open can be detected
    // afterwards.
    const int locks = nav_.lockCount();
    const QString file = nav_.ctx().dialogs.openFile(
        tr("Select the list of breached password hashes"), tr("Text files (*.txt);;All files (*)"));
    // An answer given after a lock is dropped.
    if (!file.isEmpty() && nav_.lockCount() == locks) breachedFile_->setText(file);
}

void HealthPage::B_Health_RunClick() {
    // Shared by the job, the long work and the finishing closure, so it outlives this call and all
    // three see the same cancellation.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    health::HealthOptions options;
    options.breachedFile = breachedFile_->text();
    Database& db = nav_.ctx().db;
    // The options are copied now, so later edits to the file box do not affect a running check; db
    // is held by reference.
    const auto job = [this, cancel, options, &db,
                      hook = runHook_](const ProgressCallback& progress) -> LongWork::Finish {
        // runHook_, if set, gets the cancel flag before the report starts.
        if (hook) hook(*cancel);
        health::HealthReport report;
        QString failure;
        try {
            report = health::runHealthReport(
                db, options, *cancel, [&progress](health::HealthStage, qint64 done, qint64 total) {
                    progress(done, total);
                });
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        // The report is moved into the closure that the long work runs when the job ends.
        return [this, cancel, report = std::move(report), failure] {
            finishRun(report, failure, *cancel);
        };
    };
    // Emptied before the start so no earlier result shows while the check runs.
    clearReport();
    nav_.longWork().start(tr("Checking the passwords…"), job, cancel);
}

void HealthPage::finishRun(const health::HealthReport& report, const QString& failure,
                           bool cancelled) {
    // A run given up, by the user or the lock, shows nothing of what it found.
    if (cancelled || report.cancelled || nav_.isLocked()) {
        clearReport();
        status_->setText(tr("The check was cancelled."));
        return;
    }
    // A failure is written to the status line and also shown as a message from that same text.
    if (!failure.isEmpty()) {
        clearReport();
        status_->setText(tr("The check failed: %1").arg(failure));
        nav_.ctx().dialogs.message(status_->text());
        return;
    }
    report_ = report;
    hasReport_ = true;
    showReport();
}

void HealthPage::showReport() {
    const auto count = [this](FindingKind kind) { return QString::number(report_.count(kind)); };
    counts_[0]->setText(tr("Weak passwords: %1").arg(count(FindingKind::Weak)));
    counts_[1]->setText(tr("Reused passwords: %1").arg(count(FindingKind::Reused)));
    counts_[2]->setText(tr("Records not changed for a year: %1").arg(count(FindingKind::Old)));
    // The breached count appears only when the report marks the list as checked; with no file
    // chosen it reads "not checked".
    counts_[3]->setText(report_.breachedChecked
                            ? tr("Breached passwords: %1").arg(count(FindingKind::Breached))
                            : tr("Breached passwords: not checked"));
    status_->setText(tr("%1 records checked, %2 of them with a password.")
                         .arg(report_.records)
                         .arg(report_.passwords));
    // The row count is set first and every row is then filled; the table takes ownership of each
    // new item.
    findings_->setRowCount(int(report_.findings.size()));
    for (int row = 0; row < report_.findings.size(); ++row) {
        const health::Finding& f = report_.findings.at(row);
        auto* description = new QTableWidgetItem(f.description);
        description->setData(kGuidRole, f.guid);
        findings_->setItem(row, 0, description);
        findings_->setItem(row, 1, new QTableWidgetItem(health::kindName(f.kind)));
        findings_->setItem(row, 2, new QTableWidgetItem(health::findingDetail(f)));
    }
}

void HealthPage::clearReport() {
    // hasReport_ false stops retranslate from redrawing a cleared report.
    report_ = {};
    hasReport_ = false;
    findings_->setRowCount(0);
    for (QLabel* label : counts_) label->clear();
    status_->clear();
}

void HealthPage::openFinding(int row) {
    const QTableWidgetItem* item = findings_->item(row, 0);
    // An empty table after a clear, or a row with no description item, does nothing.
    if (!item) return;
    const QString guid = item->data(kGuidRole).toString();
    try {
        // The list's own rows when they hold the record, else the record alone.
        int found = -1;
        // With no guid column (-1) the scan is skipped and the single-record query is used.
        const int guidColumn = cursor_.columnIndex(QStringLiteral("guid"));
        // The scan stops at the first row whose guid matches.
        for (int r = 0; guidColumn >= 0 && r < cursor_.rowCount() && found < 0; ++r) {
            if (cursor_.text(r, guidColumn) == guid) found = r;
        }
        if (found < 0) {
            // This replaces the cursor's rows; listNarrowed_ is set even when nothing is found, so
            // the main list still reloads later.
            cursor_.open(QStringLiteral("select * from vault where guid = ?"), {guid});
            listNarrowed_ = true;
            if (cursor_.rowCount() == 0) {
                nav_.ctx().dialogs.message(tr("The record is no longer in the vault."));
                return;
            }
            found = 0;
        }
        // The matching row becomes current, so the editor opens on that record.
        cursor_.setCurrentRow(found);
    } catch (const std::exception& e) {
        // Any error from the cursor closes the database and shows the error, and the editor is not
        // requested.
        nav_.ctx().db.close();
        nav_.ctx().dialogs.message(errorText(e));
        return;
    }
    nav_.requestEdit();
}

}  // namespace karvel
