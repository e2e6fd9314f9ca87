#include "LanguageManager/QtTextsTranslator.h"

#include "LanguageManager/LanguageManager.h"

#include <QLibraryInfo>

namespace {

// The name of Qt's translation for a language code of the program; empty for
// English. Qt ships Norwegian only as Nynorsk, whose button words (Ja, Nei,
// Avbryt) Bokmål shares.
std::string qtTranslationName(const std::string& languageCode) {
    static const std::map<std::string, std::string> names = {
        {"DK", "qtbase_da"}, {"NO", "qtbase_nn"}, {"ES", "qtbase_es"}, {"KRO", "qtbase_hr"}};
    const auto found = names.find(languageCode);
    return found == names.end() ? std::string() : found->second;
}

} // namespace

QtTextsTranslator::QtTextsTranslator() = default;
QtTextsTranslator::~QtTextsTranslator() = default;

const QTranslator* QtTextsTranslator::translatorFor(const std::string& languageCode) const {
    const std::string name = qtTranslationName(languageCode);
    if (name.empty()) return nullptr;
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_loaded.find(name);
    if (found == m_loaded.end()) {
        auto translator = std::make_unique<QTranslator>();
        // A translation that is not installed leaves Qt's English texts.
        if (!translator->load(QString::fromStdString(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            translator.reset();
        found = m_loaded.emplace(name, std::move(translator)).first;
    }
    return found->second.get();
}

QString QtTextsTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                     int n) const {
    const QTranslator* translator = translatorFor(LanguageManager::currentLanguage());
    return translator ? translator->translate(context, sourceText, disambiguation, n) : QString();
}
