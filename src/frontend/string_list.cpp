// The menu's fixed-capacity string list.
#include "frontend/string_list.h"

#include <cstring>

#include "platform/text.h"

int cStringList::init(int32_t order, int32_t capacity, int32_t entrySize) {
    release();
    if (capacity < 1 || entrySize < 1) return 0;
    nodes_.assign(size_t(capacity), Node{});
    texts_.assign(size_t(capacity) * size_t(entrySize), 0);
    order_ = order, capacity_ = capacity, entrySize_ = entrySize;
    reset();
    return 1;
}

void cStringList::reset() {
    for (int32_t i = 1; i < capacity_; ++i) nodes_[size_t(i)].next = i + 1 < capacity_ ? i + 1 : 0;
    count_ = 0, head_ = 0, cursor_ = 0;
    freeHead_ = capacity_ > 1 ? 1 : 0;
}

void cStringList::release() {
    nodes_.clear();
    texts_.clear();
    capacity_ = entrySize_ = count_ = head_ = freeHead_ = cursor_ = 0;
}

bool cStringList::goesBefore(const char* text, int32_t value, int32_t node) const {
    if (order_ == LIST_BY_TEXT) return plat::compareIgnoringCase(text, this->text(node)) <= 0;
    if (order_ == LIST_BY_VALUE) {
        const int32_t other = nodes_[size_t(node)].value;
        return other > value || (other == value && plat::compareIgnoringCase(text, this->text(node)) <= 0);
    }
    return false;
}

int32_t cStringList::insert(const char* text, int32_t value) {
    const int32_t node = freeHead_;
    if (node == 0) return 0;
    freeHead_ = nodes_[size_t(node)].next;
    char* to = texts_.data() + size_t(node) * size_t(entrySize_);
    std::strncpy(to, text, size_t(entrySize_ - 1));
    to[entrySize_ - 1] = 0;
    nodes_[size_t(node)].value = value;
    int32_t prev = 0, at = head_;
    while (at && !goesBefore(to, value, at)) prev = at, at = nodes_[size_t(at)].next;
    nodes_[size_t(node)].next = at;
    (prev ? nodes_[size_t(prev)].next : head_) = node;
    ++count_;
    return node;
}

void cStringList::remove(int32_t node) {
    if (node <= 0 || node >= capacity_) return;
    int32_t prev = 0, at = head_;
    while (at && at != node) prev = at, at = nodes_[size_t(at)].next;
    if (!at) return;
    if (cursor_ == node) cursor_ = nodes_[size_t(node)].next;
    (prev ? nodes_[size_t(prev)].next : head_) = nodes_[size_t(node)].next;
    nodes_[size_t(node)].next = freeHead_;
    freeHead_ = node;
    --count_;
}

int32_t cStringList::seek(int32_t n) {
    cursor_ = n < 0 ? 0 : head_;
    for (int32_t i = 0; i < n && cursor_; ++i) cursor_ = nodes_[size_t(cursor_)].next;
    return cursor_;
}

int32_t cStringList::indexOf(int32_t node) {
    int32_t i = 0;
    for (cursor_ = head_; cursor_ && cursor_ != node; cursor_ = nodes_[size_t(cursor_)].next) ++i;
    return cursor_ ? i : -1;
}

int32_t cStringList::next() {
    const int32_t node = cursor_;
    if (node) cursor_ = nodes_[size_t(node)].next;
    return node;
}

const char* cStringList::nextText(int32_t* value) {
    const int32_t node = next();
    if (!node) return nullptr;
    if (value) *value = nodes_[size_t(node)].value;
    return text(node);
}

int32_t cStringList::find(const char* text) const {
    for (int32_t at = head_; at; at = nodes_[size_t(at)].next)
        if (plat::equalsIgnoringCase(text, this->text(at))) return at;
    return 0;
}

void cStringList::removeText(const char* text) { remove(find(text)); }
