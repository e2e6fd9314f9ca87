/*
 * Runs the datum dialog modally with scripted callbacks standing in for the user, then looks at
 * the result code, the chosen datum and the stored UTM setting. A callback is queued before
 * doModal, runs while the dialog is open and must close it through a button or endDialog. The UTM
 * setting lives in a process-wide singleton, so the test that depends on it sets it first, and its
 * blocks build on the value the previous one left.
 */
#include "ZelvoDialog/DatumDialog.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "platform/dialogs/DialogTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zelvo::platform;

namespace {

// getInstance runs before the static getDatums is used. The row counts from 0, and at() throws for
// a row beyond the table instead of reading past it.
Datum tableRow(std::size_t row) {
    DatumsManager::getInstance();
    return DatumsManager::getDatums().at(row);
}

} // namespace

TEST(DatumDialog, ListsTheTableAndPreselectsTheGivenDatum) {
    DatumDialog dlg(false);
    EXPECT_EQ(dlg.getDatum().getDescription(), tableRow(1).getDescription());  // the default choice
    dlg.setDatum(tableRow(0));
    ScriptedDialogs script;
    // Given the dialog's IDD, unlike the scripts further down that are pushed without one.
    script.push(DatumDialog::IDD, [](Dialog& d) {
        LanguageManager::getInstance();
        EXPECT_EQ(d.caption(), LanguageManager::getStr("str_DATUMDLG_CAPTION"));
        QWidget* list = d.item(DatumDialog::IDC_DATUMS);
        EXPECT_EQ(lists::count(list), static_cast<int>(DatumsManager::getDatums().size()));
        // The shown number starts at 1 while the list index starts at 0, so row 0 reads "1 - ".
        EXPECT_EQ(lists::itemText(list, 0), "1 - WGS 1984 - WGS 84 - Global Definition");
        EXPECT_EQ(lists::curSel(list), 0);
        EXPECT_FALSE(d.isItemEnabled(DatumDialog::IDC_UTM));  // no UTM choice offered
        auto* combo = d.itemAs<QComboBox>(DatumDialog::IDC_DATUMS);
        lists::setCurSel(combo, 5);
        // QComboBox sends activated for a user's choice, not for an index set by code, so the test
        // emits it itself to make the selection count.
        emit combo->activated(5);
        d.itemAs<QPushButton>(IDOK)->click();
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.getDatum().getDescription(), tableRow(5).getDescription());
}

TEST(DatumDialog, AnUnknownPreselectedDatumShowsNoSelectionAndComesBackUnchanged) {
    DatumDialog dlg(false);
    // Matches no row of the table, so the list has nothing to select. OK must then hand back this
    // datum instead of falling back to some row.
    const Datum unknown("Nowhere 2000", "WGS 84", 1, 2, 3, "Atlantis", 0, 0, 0, 0);
    dlg.setDatum(unknown);
    ScriptedDialogs script;
    script.push([](Dialog& d) {
        EXPECT_EQ(lists::curSel(d.item(DatumDialog::IDC_DATUMS)), -1);
        d.itemAs<QPushButton>(IDOK)->click();
    });
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.getDatum().getDescription(), unknown.getDescription());
}

TEST(DatumDialog, TheUtmChoiceDisablesTheListAndIsStoredOnOk) {
    KernalSettings::getInstance()->setShowPositionsAsUTM(true);
    {
        DatumDialog dlg(true);
        ScriptedDialogs script;
        script.push([](Dialog& d) {
            EXPECT_EQ(d.buttonCheck(DatumDialog::IDC_UTM), 1);
            EXPECT_FALSE(d.isItemEnabled(DatumDialog::IDC_DATUMS));
            // Unticking the box frees the list at once, before anything is stored.
            d.itemAs<QCheckBox>(DatumDialog::IDC_UTM)->click();
            EXPECT_TRUE(d.isItemEnabled(DatumDialog::IDC_DATUMS));
            d.endDialog(IDCANCEL);
        });
        EXPECT_EQ(dlg.doModal(), IDCANCEL);
        EXPECT_TRUE(KernalSettings::getInstance()->getShowPositionsAsUTM());  // Cancel changes nothing
    }
    {
        DatumDialog dlg(true);
        ScriptedDialogs script;
        script.push([](Dialog& d) {
            // The cancelled dialog left the setting on, so this click unticks the box, and OK
            // writes false.
            d.itemAs<QCheckBox>(DatumDialog::IDC_UTM)->click();
            d.itemAs<QPushButton>(IDOK)->click();
        });
        EXPECT_EQ(dlg.doModal(), IDOK);
        EXPECT_FALSE(KernalSettings::getInstance()->getShowPositionsAsUTM());
    }
    {
        // Without the UTM choice OK leaves the setting alone.
        KernalSettings::getInstance()->setShowPositionsAsUTM(true);
        // The setting is on, yet the list stays usable: without the UTM choice the setting does
        // not disable it.
        DatumDialog dlg(false);
        ScriptedDialogs script;
        script.push([](Dialog& d) {
            EXPECT_TRUE(d.isItemEnabled(DatumDialog::IDC_DATUMS));
            d.itemAs<QPushButton>(IDOK)->click();
        });
        EXPECT_EQ(dlg.doModal(), IDOK);
        EXPECT_TRUE(KernalSettings::getInstance()->getShowPositionsAsUTM());
    }
}
