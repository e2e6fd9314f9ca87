#pragma once
// The timed chart upload: at a set interval a reduced copy of the chart
// window's last frame, with a time-stamp caption and the logos, goes to an FTP
// server as a PNG picture, together with an HTML table of the radar and AIS
// targets. The settings are those of the FTP upload dialog ("FTP Upload"); the
// transfer runs in slices of 0.1 s, one per check, so the program never waits
// on the network.
//
// The picture ("mp.png") and the table are written in a folder of the
// program's own, localFolder(); the table keeps only the file-name part of its
// settings name there (the remote name is the whole of it). A transfer in
// which a file could not be sent is logged and the whole upload is made again
// at the next interval. Switching uploading off ends a running transfer and
// its connection at the next check.
//
// The kernel makes one per chart window, sets it with MCW::setChartUpload and
// deletes it with the window; after the FTP upload dialog it calls
// resetFTPUploadSettings.
#include "MDIChildWnd/ChartWindowServices.h"
#include "Utility/ZelvoTimer.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ArpaTarget;
class FtpUploader;

// Where the upload takes its targets from (the kernel).
class ChartUploadTargets {
public:
    virtual ~ChartUploadTargets() = default;
    // Every radar and AIS target; false, the list untouched, without the instrument.
    virtual bool getArpaTargets(std::vector<ArpaTarget*>& targets) = 0;
};

class ChartUploader : public ChartUpload {
public:
    static constexpr char PictureFileName[] = "mp.png";
    // Seconds the transfer may take in one check.
    static constexpr double StepSeconds = 0.1;

    // Reads the settings; the first check after that uploads at once.
    explicit ChartUploader(ChartUploadTargets* targets);
    // A running transfer ends and its connection closes.
    ~ChartUploader() override;
    ChartUploader(const ChartUploader&) = delete;
    ChartUploader& operator=(const ChartUploader&) = delete;

    // Reads the settings again; the next check uploads at once.
    void resetFTPUploadSettings();
    // The check of every kernel step (see the top of this file).
    void checkMapUpload(MCW& window) override;

    // Writes the table of the targets to the file; false when it could not be written.
    bool createARPAAISTableFile(const std::filesystem::path& file);
    // The table's text for the targets, in their order.
    static std::string buildARPAAISTable(const std::vector<ArpaTarget*>& targets);
    // The client bitmap at `resize` percent with the caption at the bottom and
    // the logos in the bottom-right corner (a null engine logo: none). A null
    // image when the reduced picture would be empty.
    static QImage composeUploadPicture(const QImage& clientBitmap, int resize, const std::string& caption,
                                       const QImage& engineLogo, const QImage& programLogo);
    // The same into `picture`, whose buffer is kept when it has the size already.
    static void composeUploadPicture(QImage& picture, const QImage& clientBitmap, int resize,
                                     const std::string& caption, const QImage& engineLogo, const QImage& programLogo);
    // The points size of the caption: the first of 12, 10, 8, 6 and 4 at which
    // it is narrower than the picture, else 4.
    static int captionPointSize(const std::string& caption, int pictureWidth);
    // "<cache folder>/chart-upload".
    static std::filesystem::path localFolder();

    bool isActive() const { return active; }
    double getInterval() const { return interval; }
    int getResize() const { return resize; }
    // A transfer is under way.
    bool isUploading() const { return uploader != nullptr; }

private:
    void startUpload(MCW& window);
    void endUpload();

    ChartUploadTargets* targets;
    bool active = false;
    std::string server;
    std::string pictureName;
    std::string tableName;
    std::string userName;
    std::string password;
    double interval = 60.0;
    int resize = 100;
    bool resetFlag = false;
    std::unique_ptr<FtpUploader> uploader;
    // The running transfer's refused login has been logged.
    bool loginRefusalLogged = false;
    // The last picture; its buffer serves the next upload of the same size.
    QImage picture;
    ZelvoTimer stopwatch{PerformanceCounter::millisecondClock()};
};
