#pragma once
// Qt's own texts (the standard buttons of message boxes and button boxes, the
// file, colour and font dialogs, the edit menus) in the program's language:
// each text is looked up in Qt's translation for the language current at that
// moment, so a change of language reaches the next box shown. English, and a
// language whose translation is not installed, keep Qt's English texts.
#include <QTranslator>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class QtTextsTranslator : public QTranslator {
public:
    QtTextsTranslator();
    ~QtTextsTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const QTranslator* translatorFor(const std::string& languageCode) const;

    // Loaded once per language, from any thread that asks.
    mutable std::mutex m_mutex;
    mutable std::map<std::string, std::unique_ptr<QTranslator>> m_loaded;
};
