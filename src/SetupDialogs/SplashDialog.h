#pragma once
// The window the program shows while it starts, and its about box: a banner, a
// looping animation, the version and build date, a contact text and two links.
#include "platform/dialogs/Dialog.h"

#include <QImage>
#include <string>

class QMovie;

class SplashDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 137;
    static constexpr int IDC_BANNER = 151;
    static constexpr int IDC_ANIMATION = 1024;
    static constexpr int IDC_VERSION = 1025;
    static constexpr int IDC_BUILD_DATE = 1026;
    static constexpr int IDC_CONTACT = 1027;
    static constexpr int IDC_LINK_1 = 1326;
    static constexpr int IDC_LINK_2 = 1327;
    static constexpr int BannerBitmapId = 358;
    // The animation, a file of the program folder.
    static constexpr char AnimationFile[] = "SplashAnimation.gif";
    static const zelvo::platform::DialogResource& dialogTemplate();

    // aboutBox: the about box (modal); else the start-up window (modeless).
    explicit SplashDialog(bool aboutBox, QWidget* parent = nullptr);
    ~SplashDialog() override;

    bool isAboutBox() const { return m_aboutBox; }
    // The running animation; null when its file could not be read.
    QMovie* animation() const { return m_movie; }
    // The banner: the registered bitmap resource, else the program's own picture.
    static QImage bannerPicture();

protected:
    bool onInitDialog() override;
    void onDestroy() override;

private:
    bool m_aboutBox;
    QMovie* m_movie = nullptr;
};
