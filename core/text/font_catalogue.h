#pragma once
// The fonts the text watermark can use: every installed family with its faces,
// the families that can show Chinese, and the user's own font files. Built once
// from fontconfig; read by the watermark, the settings checks and the font list.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/font_mapping.h"

namespace rz {

struct FontFace {
    std::string family;         // the family the face is filed under
    std::string fontReference;  // what the image library is handed: the font file
    int weight = 400;           // 400 normal, above 400 bold
    bool italic = false;
    bool mappedFile = false;  // a family the user mapped to a font file of their own
};

class FontCatalogue {
public:
    // The installed fonts as fontconfig reports them, then the user's font
    // mappings whose file exists and whose name is not yet a family (the first of
    // two mappings with one name wins).
    static FontCatalogue fromSystem(const std::vector<FontMapping>& mappings);

    // Faces of a family in selection order; nullptr when the name resolves to no
    // family. Resolution: an exact family name, another name the same font
    // carries (its English or traditional name), or a Windows Chinese family
    // name that is not installed, which stands for the Chinese family fontconfig
    // matches for it.
    const std::vector<FontFace>* faces(std::string_view name) const;
    // The catalogue family a name resolves to; empty when none.
    std::string resolveFamily(std::string_view name) const;

    // Which style buttons the font list offers for a family: bold when it has a
    // face of weight 400 or less and one above, italic when it has an italic and an
    // upright face. Neither for a name that resolves to no family.
    struct StyleChoices {
        bool bold = false;
        bool italic = false;
    };
    StyleChoices styleChoices(std::string_view name) const;

    // Family names sorted without regard to case.
    const std::vector<std::string>& families() const { return familyList_; }
    // Families that support Simplified or Traditional Chinese or Japanese, sorted.
    const std::vector<std::string>& chineseFamilies() const { return chineseList_; }
    // `name` exactly (case-sensitive) in the Chinese family list.
    bool isChineseFamily(std::string_view name) const;

    // The order of the font list: names holding a non-ASCII byte first, then the
    // others, each group in the sorted order.
    std::vector<std::string> fontListOrder() const;

    // Building blocks of fromSystem, open so tests can make small catalogues.
    void addFace(FontFace face);
    void addChineseFamily(const std::string& family);
    // Another name for an existing family; ignored when the name is a family.
    void addAlias(const std::string& name, const std::string& family);
    void addFontMappings(const std::vector<FontMapping>& mappings);
    // Takes away the user's mapped font files filed under `name` (installed faces
    // stay); the family goes when nothing else is left of it.
    void removeMappedFamily(std::string_view name);
    // Sorts the lists; call after the last add.
    void finish();

private:
    std::map<std::string, std::vector<FontFace>, std::less<>> families_;
    std::map<std::string, std::string, std::less<>> aliases_;
    std::vector<std::string> familyList_;
    std::vector<std::string> chineseList_;
};

// Case-insensitive order of family names (ASCII letters fold; Chinese names in
// their GBK byte order, which follows pinyin for the common characters).
bool familyNameLess(std::string_view a, std::string_view b);

}  // namespace rz
