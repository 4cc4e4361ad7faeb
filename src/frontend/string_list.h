// cStringList: a fixed-capacity list of texts with an int32 value each, kept
// by text, in insertion order, or by value then text. Nodes and texts are
// allocated once; inserting and removing only relink nodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t { LIST_BY_TEXT = 0, LIST_APPEND = 1, LIST_BY_VALUE = 2 };

class cStringList {
public:
    cStringList() = default;
    ~cStringList() { release(); }
    cStringList(const cStringList&) = delete;
    cStringList& operator=(const cStringList&) = delete;

    // Room for capacity - 1 entries of entrySize bytes (terminator included).
    int init(int32_t order, int32_t capacity, int32_t entrySize);
    void reset();
    void release();
    // The node of the new entry, 0 when the list is full. The text is cut to
    // the entry size and always terminated.
    int32_t insert(const char* text, int32_t value);
    void remove(int32_t node);
    int32_t seek(int32_t n);
    int32_t indexOf(int32_t node);
    int32_t next();
    const char* nextText(int32_t* value);
    int32_t find(const char* text) const;
    void removeText(const char* text);

    const char* text(int32_t node) const { return texts_.data() + size_t(node) * size_t(entrySize_); }
    int32_t value(int32_t node) const { return nodes_[size_t(node)].value; }
    void setValue(int32_t node, int32_t v) { nodes_[size_t(node)].value = v; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t entrySize() const { return entrySize_; }
    bool full() const { return freeHead_ == 0; }

private:
    struct Node {
        int32_t value = 0;
        int32_t next = 0;
    };
    bool goesBefore(const char* text, int32_t value, int32_t node) const;

    std::vector<Node> nodes_;
    std::vector<char> texts_;
    int32_t capacity_ = 0, count_ = 0, entrySize_ = 0;
    int32_t head_ = 0, freeHead_ = 0, cursor_ = 0, order_ = LIST_APPEND;
};
