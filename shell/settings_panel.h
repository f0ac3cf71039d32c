#pragma once
// The settings panel: the scrollable column at the right of the main window in
// which every processing option is edited and the output place is chosen. It
// shows a record, keeps its controls consistent while the user edits (enabling,
// collapsing, exclusions, checks of typed numbers), and gives its state back as
// the plain struct collectSettings reads.
//
// Everything the panel tells the user goes through a UserChannel, so the tests
// can watch the exact texts; the program hands it the main window's channel,
// which finds the controls named by `SettingsControl` and `PanelControl` here.

#include <QComboBox>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_start.h"
#include "batch/run_progress.h"
#include "core/prefs/app_preferences.h"
#include "core/settings/collect_settings.h"
#include "core/settings/icc_profiles.h"
#include "core/settings/processing_settings.h"
#include "core/text/font_catalogue.h"
#include "services/user_channel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace rz {

class HelpTable;

// Controls of the panel that the live checks point at, beside the ones
// collectSettings names.
enum class PanelControl {
    ResizeBox = 100,
    ResampleBox,
    SizeLimitText,
    TextPaddingLeftRight,
    TextPaddingTopBottom,
    RatioText,
};

// A drop-down list that widens its pop-up to its widest entry and can refill
// itself just before it opens.
class OpeningComboBox : public QComboBox {
    Q_OBJECT
public:
    OpeningComboBox(int extraWidth, QWidget* parent);
    std::function<void()> beforeOpening;
    void showPopup() override;

private:
    int extraWidth_;
};

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel reads and keeps besides its controls.
    struct Context {
        UserChannel* channel = nullptr;
        HelpTable* help = nullptr;
        std::shared_ptr<const FontCatalogue> fonts;
        // The text and picture histories, newest first.
        std::function<std::vector<std::string>(History)> history;
        AppPreferences* prefs = nullptr;
        IccProfiles* profiles = nullptr;
        // Whether the main window is on the screen (empty-field hints and the
        // overwrite question only appear then).
        std::function<bool()> windowShown;
    };

    explicit SettingsPanel(Context context, QWidget* parent = nullptr);

    // The block heights: fixed, by the header's tick.
    static constexpr int kBlockWidth = 239;
    static constexpr int kBlockGap = 6;
    static constexpr int kLineStep = 21;
    static constexpr int kWheelStep = 50;
    int contentHeight() const;
    int blockHeight(int block) const;  // 1..7
    QSize sizeHint() const override;

    // Puts the record on the controls.
    void showSettings(const ProcessingSettings& s);
    // The controls as collectSettings reads them.
    SettingsPanelState panelState() const;
    // What collection does not read from the struct: units, compression mode,
    // colours and text styles, written into the record before collecting.
    void storeDirectFields(ProcessingSettings& s) const;
    // Collection corrects the font size box; the window shows the correction.
    void showCorrections(const SettingsPanelState& state);
    // The record collected from the panel, with hints and focus on these widgets.
    std::optional<ProcessingSetup> collect(ProcessingSettings& record, CollectServices& services,
                                           const IccProfiles& profiles);

    // The control a channel request names (SettingsControl or PanelControl).
    QWidget* control(ControlId id) const;
    // Scrolls the panel inside the scroll area it was attached to.
    void scrollTo(ScrollRequest where);
    // The panel scrolls in `area`: line and wheel steps of its own.
    void attachScrollArea(QScrollArea* area);

    // The output block.
    OutputForm outputForm() const;
    OutputModeState outputModes() const;
    void applyOutputModes(const OutputModeState& modes);
    void setOutputFolder(const QString& folder);
    QString outputFolder() const { return outputFolder_; }
    void setStartEnabled(bool enabled);

    // The unit and compression switches (the menus' commands).
    void switchUnit(bool percent);
    void switchCompression(bool bySize);
    bool percentMode() const { return percentMode_; }
    bool sizeMode() const { return sizeMode_; }
    // Writes an angle chosen from the menu into a rotation field.
    void chooseAngle(QLineEdit* field, int degrees);

    // The typed fields' rules, open for the tests: a text edited by the user, and
    // the field left.
    void fieldEdited(QLineEdit* field);
    void fieldLeft(QLineEdit* field);

    // The user's font mappings changed: the catalogue the panel asks, a mapped
    // name put at the top of the font list, or every entry of a name taken
    // away (when that was the selected font, the first font is chosen as if by
    // the user).
    void setFontCatalogue(std::shared_ptr<const FontCatalogue> fonts);
    void addFontAtTop(const QString& name);
    void removeFontEntries(const QString& name);

    // Named widgets for the window and the tests.
    QPushButton* startButton() const { return startButton_; }
    QLineEdit* sizeEdit() const { return sizeEdit_; }
    QLineEdit* maxSizeEdit() const { return maxSizeEdit_; }
    QLineEdit* textHOffset() const { return textHOffset_; }
    QLineEdit* textVOffset() const { return textVOffset_; }
    QLineEdit* pictureHOffset() const { return picHOffset_; }
    QLineEdit* pictureVOffset() const { return picVOffset_; }
    QLineEdit* paddingLeftRight() const { return padLR_; }
    QLineEdit* paddingTopBottom() const { return padTB_; }
    QLineEdit* textRotation() const { return textRotation_; }
    QLineEdit* pictureRotation() const { return picRotation_; }
    QLineEdit* ratioEdit() const { return ratioEdit_; }
    QLineEdit* dpiEdit() const { return dpiEdit_; }
    QLabel* unitLabel() const { return unitLabel_; }
    QLabel* qualityLabel() const { return qualityLabel_; }
    QComboBox* resizeModeList() const { return resizeMode_; }
    QComboBox* dimensionList() const { return dimension_; }
    QComboBox* textHAnchorList() const { return textHAnchor_; }
    QComboBox* fontList() const { return fontList_; }
    QComboBox* watermarkTextList() const { return textList_; }
    QComboBox* fontSizeList() const { return fontSize_; }
    QComboBox* watermarkPictureList() const { return pictureList_; }
    QCheckBox* resizeBox() const { return resizeBox_; }
    QCheckBox* keepRatioBox() const { return keepRatio_; }
    QCheckBox* textHeader() const { return textHeader_; }
    QCheckBox* pictureHeader() const { return pictureHeader_; }
    QCheckBox* borderHeader() const { return borderHeader_; }
    QCheckBox* dpiBox() const { return dpiBox_; }
    QCheckBox* resampleBox() const { return resampleBox_; }
    QCheckBox* srgbBox() const { return srgbBox_; }
    QCheckBox* colourSpaceBox() const { return colourSpaceBox_; }
    QToolButton* underlineButton() const { return underline_; }
    QToolButton* strikeButton() const { return strike_; }
    QRadioButton* saveToRadio() const { return saveToRadio_; }
    QRadioButton* overwriteRadio() const { return overwriteRadio_; }
    QWidget* sizeLimitRow() const { return limitRow_; }
    QSlider* qualitySlider() const { return qualitySlider_; }
    QSlider* textOpacitySlider() const { return textOpacity_; }

signals:
    // "开始处理" was pressed.
    void startRequested();
    // A change the preview shows (only asked for while it is shown).
    void previewRefreshRequested();
    // A block grew or shrank: the window lays itself out again.
    void contentHeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Field;
    QWidget* buildBasic();
    QWidget* buildText();
    QWidget* buildPicture();
    QWidget* buildBorder();
    QWidget* buildOther();
    QWidget* buildOutput();
    void fillHelp();
    void restack();
    void applyEnableRules();
    void updateKeepRatioCaption();
    void updateQualityLabel();
    void updateStyleButtons();
    void selectFont(const QString& name);
    void chooseColour(std::uint32_t& colour, QToolButton* swatch);
    void paintSwatch(QToolButton* swatch, std::int32_t colour);
    void choosePicture();
    void chooseOutputFolder();
    void outputModeClicked(bool overwrite);
    void srgbTicked();
    void resizeTicked();
    void resampleTicked();
    void dpiTicked();
    void openAngleMenu(QLineEdit* field, QToolButton* arrow);
    void openUnitMenu();
    void openCompressionMenu();
    void anchorChosen(QComboBox* anchor, QLineEdit* offset);
    void setFieldText(QLineEdit* field, const QString& text);
    void registerField(QLineEdit* field, int kind);
    void registerTypedList(QComboBox* list, bool enterApplies);
    void refreshPreviewFor(QWidget* changed, bool onEnter = false);
    QString resizeModeText() const;
    QLineEdit* makeDigitsEdit(QWidget* parent, int maxLength, const QString& name);
    QWidget* makeOffset(QWidget* parent, QLineEdit*& edit, int low, int high, const QString& name);

    Context ctx_;
    QScrollArea* area_ = nullptr;
    std::vector<QWidget*> blocks_;
    QWidget* textBody_ = nullptr;
    QWidget* pictureBody_ = nullptr;
    QWidget* borderBody_ = nullptr;
    QLabel* textDots_ = nullptr;
    QLabel* pictureDots_ = nullptr;
    QLabel* borderDots_ = nullptr;

    // Block 1
    QCheckBox* resizeBox_ = nullptr;
    QComboBox* resizeMode_ = nullptr;
    QComboBox* dimension_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QToolButton* unitArrow_ = nullptr;
    QCheckBox* keepRatio_ = nullptr;
    QCheckBox* qualityBox_ = nullptr;
    QToolButton* compressionArrow_ = nullptr;
    QSlider* qualitySlider_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QWidget* limitRow_ = nullptr;
    QLineEdit* maxSizeEdit_ = nullptr;
    QToolButton* limitHelp_ = nullptr;

    // Block 2
    QCheckBox* textHeader_ = nullptr;
    OpeningComboBox* textList_ = nullptr;
    OpeningComboBox* fontList_ = nullptr;
    OpeningComboBox* fontSize_ = nullptr;
    QToolButton* textColourSwatch_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* strike_ = nullptr;
    QComboBox* textHAnchor_ = nullptr;
    QLineEdit* textHOffset_ = nullptr;
    QComboBox* textVAnchor_ = nullptr;
    QLineEdit* textVOffset_ = nullptr;
    QToolButton* backgroundSwatch_ = nullptr;
    QToolButton* clearBackground_ = nullptr;
    QToolButton* textBorderSwatch_ = nullptr;
    QComboBox* textBorderSize_ = nullptr;
    QComboBox* cornerRadius_ = nullptr;
    QLineEdit* padLR_ = nullptr;
    QLineEdit* padTB_ = nullptr;
    QLineEdit* textRotation_ = nullptr;
    QToolButton* textAngleArrow_ = nullptr;
    QSlider* textOpacity_ = nullptr;
    QCheckBox* ratioBox_ = nullptr;
    QLineEdit* ratioEdit_ = nullptr;
    QWidget* ratioSpin_ = nullptr;
    QComboBox* ratioType_ = nullptr;
    QCheckBox* textTiled_ = nullptr;
    QSlider* textSpacing_ = nullptr;
    QLabel* textSpacingLabel_ = nullptr;

    // Block 3
    QCheckBox* pictureHeader_ = nullptr;
    OpeningComboBox* pictureList_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QComboBox* picHAnchor_ = nullptr;
    QLineEdit* picHOffset_ = nullptr;
    QComboBox* picVAnchor_ = nullptr;
    QLineEdit* picVOffset_ = nullptr;
    QLineEdit* picRotation_ = nullptr;
    QToolButton* picAngleArrow_ = nullptr;
    QSlider* picOpacity_ = nullptr;
    QCheckBox* picTiled_ = nullptr;
    QSlider* picSpacing_ = nullptr;
    QLabel* picSpacingLabel_ = nullptr;

    // Block 4
    QCheckBox* borderHeader_ = nullptr;
    QComboBox* borderLocation_ = nullptr;
    QSlider* borderSize_ = nullptr;
    QLabel* borderSizeLabel_ = nullptr;
    QToolButton* borderColourSwatch_ = nullptr;
    QSlider* borderPadding_ = nullptr;
    QLabel* borderPaddingLabel_ = nullptr;

    // Block 5
    QCheckBox* brightBox_ = nullptr;
    QSlider* brightSlider_ = nullptr;
    QCheckBox* contrastBox_ = nullptr;
    QSlider* contrastSlider_ = nullptr;
    QCheckBox* clarityBox_ = nullptr;
    QSlider* claritySlider_ = nullptr;
    QCheckBox* bwBox_ = nullptr;
    QCheckBox* exifBox_ = nullptr;
    QCheckBox* colourSpaceBox_ = nullptr;
    QComboBox* fromList_ = nullptr;
    QComboBox* toList_ = nullptr;
    QCheckBox* srgbBox_ = nullptr;
    QCheckBox* dpiBox_ = nullptr;
    QLineEdit* dpiEdit_ = nullptr;
    QCheckBox* resampleBox_ = nullptr;

    // Block 6 and 7
    QRadioButton* saveToRadio_ = nullptr;
    QRadioButton* overwriteRadio_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QCheckBox* structureBox_ = nullptr;
    QPushButton* startButton_ = nullptr;

    // Panel state besides the controls.
    bool percentMode_ = false;
    bool sizeMode_ = false;
    QString pixelText_ = QStringLiteral("750");
    QString percentText_;
    int modeBeforePercent_ = 0;
    std::uint32_t textColour_ = 0;
    std::int32_t backgroundColour_ = -1;
    std::uint32_t textBorderColour_ = 0;
    std::uint32_t borderColour_ = 0;
    int textWeight_ = 400;
    QString outputFolder_;
    bool saveToWasActive_ = true;
    QHash<QLineEdit*, int> fieldKinds_;
    QHash<QLineEdit*, QString> lastValid_;
    QHash<QLineEdit*, QString> focusText_;
    // Each typed drop-down and its editing line.
    QHash<QComboBox*, QLineEdit*> typedLists_;
    bool reporting_ = false;
};

}  // namespace rz
