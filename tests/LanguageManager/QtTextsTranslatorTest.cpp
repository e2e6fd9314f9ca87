// Qt's own texts follow the program's language: the standard buttons of a
// message box are read in the language current when the box is made.
#include "LanguageManager/LanguageManager.h"
#include "LanguageManager/QtTextsTranslator.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ButtonTexts {
    std::string yes, no, cancel;
};

ButtonTexts standardButtons() {
    QMessageBox box;
    return {box.addButton(QMessageBox::Yes)->text().toStdString(),
            box.addButton(QMessageBox::No)->text().toStdString(),
            box.addButton(QMessageBox::Cancel)->text().toStdString()};
}

} // namespace

TEST(QtTextsTranslatorTest, StandardButtonsSpeakTheLanguageCurrentWhenTheBoxIsMade) {
    struct Case {
        const char* language;
        const char *yes, *no, *cancel;
    };
    // Norwegian comes from Qt's Nynorsk, whose button words are Bokmål's too.
    const Case cases[] = {
        {"ES", "&Sí", "&No", "Cancelar"}, {"DK", "&Ja", "&Nej", "Annuller"}, {"NO", "&Ja", "&Nei", "Avbryt"},
        {"KRO", "&Da", "&Ne", "Odustani"}, {"UK", "&Yes", "&No", "Cancel"},  {"ES", "&Sí", "&No", "Cancelar"},
    };
    std::string language;
    LanguageManager::setCurrentLanguageSource([&] { return language; });
    {
        QtTextsTranslator translator;
        QCoreApplication::installTranslator(&translator);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language);
            language = c.language;
            const ButtonTexts texts = standardButtons();
            EXPECT_EQ(texts.yes, c.yes);
            EXPECT_EQ(texts.no, c.no);
            EXPECT_EQ(texts.cancel, c.cancel);
        }
    }
    language = "ES";
    EXPECT_EQ(standardButtons().yes, "&Yes") << "without the translator Qt speaks English";
    LanguageManager::setCurrentLanguageSource(nullptr);
}
