// Builds compound files in memory for tests: chosen streams and storages,
// class IDs, 512- or 4096-byte sectors, short streams in the mini stream and
// long ones in sectors of their own. After Build the writer tells where each
// structure landed, so a test can damage exactly the field it means to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fitest {

using ClassId = std::array<uint8_t, 16>;

// "{00020906-0000-0000-C000-000000000046}" in the binary layout.
ClassId ClassIdFrom(const char *registryForm);

class CfbWriter {
public:
    static constexpr int kRoot = 0;
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
    static constexpr uint32_t kNoStream = 0xFFFFFFFFu;

    enum class Tree {
        kBalanced,   // siblings in a balanced binary tree, as writers make them
        kRightList,  // each sibling the right child of the one before: a tree as deep as it is wide
    };

    explicit CfbWriter(int majorVersion = 3);

    void SetRootClassId(const ClassId &id) { entries_[kRoot].classId = id; }
    void SetTree(Tree tree) { tree_ = tree; }
    // Adds a stream or a storage under parent (the root or a storage); returns its entry ID.
    int AddStream(const std::u16string &name, std::vector<uint8_t> data, int parent = kRoot);
    int AddStorage(const std::u16string &name, int parent = kRoot, const ClassId &classId = {});

    std::vector<uint8_t> Build();

    // Where things landed in the last Build.
    uint32_t SectorSize() const { return sectorSize_; }
    size_t SectorOffset(uint32_t sector) const { return size_t(sector + 1) * sectorSize_; }
    size_t EntryOffset(int id) const;
    size_t FatEntryOffset(uint32_t sector) const;      // the link that follows sector
    size_t MiniFatEntryOffset(uint32_t miniSector) const;
    uint32_t FirstSector(int id) const { return entries_[size_t(id)].start; }  // a mini sector for short streams
    uint32_t DirectorySector(size_t index) const { return directorySectors_.at(index); }
    uint32_t FatSector(size_t index) const { return fatSectors_.at(index); }
    uint32_t DifatSector(size_t index) const { return difatSectors_.at(index); }
    size_t FatSectorCount() const { return fatSectors_.size(); }
    size_t DifatSectorCount() const { return difatSectors_.size(); }

private:
    struct Node {
        std::u16string name;
        uint8_t type = 0;
        int parent = -1;
        ClassId classId{};
        std::vector<uint8_t> data;
        std::vector<int> children;
        uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
        uint32_t start = kEndOfChain;
        uint64_t size = 0;
    };

    uint32_t TreeOf(std::vector<int> ids, size_t lo, size_t hi);
    uint32_t LinkSiblings(std::vector<int> ids);
    void PlaceChain(std::vector<uint32_t> &fat, uint32_t first, uint32_t count);

    int version_;
    uint32_t sectorSize_;
    Tree tree_ = Tree::kBalanced;
    std::vector<Node> entries_;
    std::vector<uint32_t> directorySectors_, fatSectors_, difatSectors_, miniFatSectors_;
};

}  // namespace fitest
