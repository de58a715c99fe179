/*
 * Turns symbol counts into code lengths through a Huffman tree, flattening the counts and trying
 * again while the tree is too deep. Codes are then numbered from the lengths alone.
 */
#include "tools/archive/HuffmanCode.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace archive {

namespace {

// Plain Huffman depths by the two-queue method over leaves sorted by weight.
uint32_t HuffmanDepths(const std::vector<std::pair<uint32_t, uint32_t>>& leaves, std::vector<uint32_t>* depth) {
  // Needs at least two leaves. They take indexes 0 to n - 1, the inner nodes follow, and the root
  // is 2n - 2.
  const size_t n = leaves.size();
  std::vector<uint64_t> weight(2 * n);
  std::vector<int> parent(2 * n, -1);
  for (size_t i = 0; i < n; ++i) weight[i] = leaves[i].first;
  size_t leaf = 0, inner = n, made = n;
  auto take = [&]() -> size_t {
    // Inner nodes are made in rising weight, so the lightest node left is at the front of one of
    // the two queues.
    if (leaf < n && (inner >= made || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  while (made < 2 * n - 1) {
    const size_t a = take();
    const size_t b = take();
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = int(made);
    ++made;
  }
  depth->assign(2 * n - 1, 0);
  uint32_t deepest = 0;
  // A parent has a higher index than its children, so going down finds its depth already set.
  for (size_t i = 2 * n - 1; i-- > 0;) {
    if (parent[i] >= 0) (*depth)[i] = (*depth)[size_t(parent[i])] + 1;
    if (i < n) deepest = std::max(deepest, (*depth)[i]);
  }
  return deepest;
}

}  // namespace

void BuildCodeLengths(const uint32_t* frequencies, uint32_t count, uint32_t maxLength, uint8_t* lengths) {
  assert(maxLength >= 1 && maxLength <= kMaxCodeLength);
  std::fill(lengths, lengths + count, 0);
  std::vector<std::pair<uint32_t, uint32_t>> leaves;  // (weight, symbol)
  for (uint32_t i = 0; i < count; ++i)
    if (frequencies[i] > 0) leaves.emplace_back(frequencies[i], i);
  if (leaves.empty()) return;
  if (leaves.size() == 1) {
    const uint32_t other = leaves[0].second == 0 ? 1 : 0;
    if (other < count) leaves.emplace_back(1, other);
  }
  // Still a single leaf only when the alphabet itself has one symbol.
  if (leaves.size() == 1) {
    lengths[leaves[0].second] = 1;
    return;
  }
  std::vector<uint32_t> depth;
  // Weights 9, 4, 1 become 5, 3, 1 after one round; the low bit keeps each above zero.
  for (;;) {
    std::sort(leaves.begin(), leaves.end());
    if (HuffmanDepths(leaves, &depth) <= maxLength) break;
    // Flatter weights give a shallower tree; halving keeps the order of the common symbols.
    for (auto& leaf : leaves) leaf.first = (leaf.first >> 1) | 1;
  }
  for (size_t i = 0; i < leaves.size(); ++i) lengths[leaves[i].second] = uint8_t(depth[i]);
}

void AssignCanonicalCodes(const uint8_t* lengths, uint32_t count, uint16_t* codes) {
  uint32_t lengthCount[kMaxCodeLength + 1] = {};
  for (uint32_t i = 0; i < count; ++i) lengthCount[lengths[i]]++;
  lengthCount[0] = 0;
  uint32_t next[kMaxCodeLength + 2] = {};
  uint32_t code = 0;
  for (uint32_t l = 1; l <= kMaxCodeLength; ++l) {
    // Lengths 2, 1, 2 give first codes 0 for length 1 and 2 for length 2, so the symbols get 10, 0
    // and 11 in binary.
    code = (code + lengthCount[l - 1]) << 1;
    next[l] = code;
  }
  for (uint32_t i = 0; i < count; ++i) codes[i] = lengths[i] ? uint16_t(next[lengths[i]]++) : 0;
}

}  // namespace archive
