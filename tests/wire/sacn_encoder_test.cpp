// SPDX-License-Identifier: Apache-2.0
#include "wire/sacn_encoder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "wire/artnet_codec.h"
#include "support/peer_fixtures.h"

namespace lumivane {
namespace {

using testing::peer_packet;

const Cid TEST_CID = {0x4c, 0x75, 0x6d, 0x69, 0x09, 0x0a, 0x4b, 0x0c, 0x8d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0xfe};
const Cid PEER_CID = {0x6f, 0x6c, 0x61, 0x70, 0x65, 0x65, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

std::vector<std::uint8_t> ramp(std::size_t count) {
  std::vector<std::uint8_t> values(count);
  std::iota(values.begin(), values.end(), std::uint8_t{1});
  return values;
}

std::string text_of(std::span<const std::uint8_t> name_field) { return name_field_text(name_field); }

// A data packet as a test states it; the name and slots are held here, and the fields view them.
struct DataCase {
  std::string label;
  SacnDataFields fields;
  std::string name;
  std::vector<std::uint8_t> slots;
  std::string name_received;  // what a receiver reads from the name field
};

TEST(SacnEncodeData, DecodesBackFieldForField) {
  const std::string studio = "Lumivane studio";
  // 62 ASCII bytes and a 3-byte character would end at byte 65, past the 63 that fit.
  const std::string ends_in_euro = std::string(62, 'a') + "\xE2\x82\xAC";
  const std::string euro_at_63 = std::string(60, 'b') + "\xE2\x82\xAC";
  DataCase cases[] = {
      {"512 levels on the first universe", {.universe = 1}, studio, ramp(512), studio},
      {"no slots on the last universe", {.universe = SACN_UNIVERSE_LAST}, studio, {}, studio},
      {"per-address priority",
       {.universe = 4242, .start_code = DMX_PER_ADDRESS_PRIORITY_START_CODE},
       studio,
       std::vector<std::uint8_t>(24, 200),
       studio},
      {"terminated and preview at the highest priority",
       {.priority = SACN_PRIORITY_MAX, .options = SACN_OPTION_STREAM_TERMINATED | SACN_OPTION_PREVIEW_DATA},
       studio,
       ramp(3),
       studio},
      {"synchronised at the lowest priority, last sequence before the wrap",
       {.priority = 1, .sync_address = 63999, .sequence = 255, .universe = 256},
       studio,
       ramp(100),
       studio},
      {"a long name is cut to 63 bytes", {}, std::string(70, 'x'), ramp(1), std::string(63, 'x')},
      {"a name is cut before a character that does not fit", {}, ends_in_euro, ramp(1), std::string(62, 'a')},
      {"a name of exactly 63 bytes stays whole", {}, euro_at_63, ramp(1), euro_at_63},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.fields.cid = TEST_CID;
    c.fields.source_name = c.name;
    c.fields.dmx_slots = c.slots;
    const auto encoded = encode_sacn_data(c.fields);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->size, SACN_CHANNELS_OFFSET + c.slots.size());
    const auto decoded = decode_sacn(encoded->view());
    const auto* packet = std::get_if<SacnDataPacket>(&decoded);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->universe, c.fields.universe);
    EXPECT_EQ(packet->cid, c.fields.cid);
    EXPECT_EQ(text_of(packet->source_name), c.name_received);
    EXPECT_EQ(packet->source_name.back(), 0) << "the name field keeps its terminating NUL";
    EXPECT_EQ(packet->priority, c.fields.priority);
    EXPECT_EQ(packet->sync_address, c.fields.sync_address);
    EXPECT_EQ(packet->sequence, c.fields.sequence);
    EXPECT_EQ(packet->options, c.fields.options);
    EXPECT_EQ(packet->start_code, c.fields.start_code);
    EXPECT_EQ(std::vector<std::uint8_t>(packet->channels.begin(), packet->channels.end()), c.slots);
  }
}

// Bytes that are not UTF-8 are sent as given: a run of continuation bytes is no character,
// and cutting back through it could leave no name at all.
TEST(SacnEncodeData, ANameThatIsNotUtf8IsCutAt63Bytes) {
  const struct {
    std::string label;
    std::string name;
    std::size_t kept;
  } cases[] = {
      {"continuation bytes across the cut", std::string(40, 'a') + std::string(40, '\x84'), 63},
      {"nothing but continuation bytes", std::string(80, '\xBF'), 63},
      {"a 4-byte character straddling the cut", std::string(61, 'a') + "\xF0\x9F\x8E\xAD", 61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto encoded = encode_sacn_data({.cid = TEST_CID, .source_name = c.name});
    ASSERT_TRUE(encoded);
    const auto field = encoded->view().subspan(SACN_SOURCE_NAME_OFFSET, SACN_SOURCE_NAME_SIZE);
    std::vector<std::uint8_t> expected(SACN_SOURCE_NAME_SIZE, 0);
    std::copy_n(c.name.begin(), c.kept, expected.begin());
    EXPECT_EQ(std::vector<std::uint8_t>(field.begin(), field.end()), expected);
  }
}

TEST(SacnEncodeData, RefusesFieldsAReceiverWouldDropOrMisread) {
  const auto slots = ramp(513);
  const struct {
    std::string label;
    SacnDataFields fields;
  } cases[] = {
      {"universe 0", {.universe = 0}},
      {"universe 64000", {.universe = 64000}},
      {"the discovery universe", {.universe = SACN_DISCOVERY_UNIVERSE}},
      {"priority 0", {.priority = 0}},
      {"priority 201", {.priority = 201}},
      {"sync address 64000", {.sync_address = 64000}},
      {"an alternate START code", {.start_code = 0x17}},
      {"513 slots", {.dmx_slots = slots}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(encode_sacn_data(c.fields));
  }
}

// The peer's datagrams, field for field from their bytes: the encoder must lay them out alike.
TEST(SacnEncodeData, ReproducesThePeersBytes) {
  const std::vector<std::uint8_t> levels = {10, 20, 30, 40};
  const struct {
    std::string fixture;
    SacnDataFields fields;
  } cases[] = {
      {"e131_universe7_pvc5_10_20_30_40",
       {.cid = PEER_CID, .source_name = "harness OLA peer", .universe = 7, .dmx_slots = levels}},
      {"e131_universe7_stream_terminated",
       {.cid = PEER_CID, .source_name = "harness OLA peer", .sequence = 1, .options = SACN_OPTION_STREAM_TERMINATED,
        .universe = 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto encoded = encode_sacn_data(c.fields);
    ASSERT_TRUE(encoded);
    const auto view = encoded->view();
    EXPECT_EQ(std::vector<std::uint8_t>(view.begin(), view.end()), peer_packet(c.fixture));
  }
}

std::vector<UniverseId> universes_from(UniverseId first, std::size_t count) {
  std::vector<UniverseId> universes(count);
  std::iota(universes.begin(), universes.end(), first);
  return universes;
}

TEST(SacnEncodeDiscovery, DecodesBackPageForPage) {
  const struct {
    std::string label;
    std::uint8_t page, last_page;
    std::vector<UniverseId> universes;
  } cases[] = {
      {"a source that sends nothing", 0, 0, {}},
      {"one page of a few", 0, 0, {1, 7, 111, 63999}},
      {"a full first page of two", 0, 1, universes_from(1, SACN_DISCOVERY_MAX_UNIVERSES)},
      {"the second page", 1, 1, universes_from(513, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto encoded = encode_sacn_discovery(
        {.cid = TEST_CID, .source_name = "Lumivane studio", .page = c.page, .last_page = c.last_page,
         .universes = c.universes});
    ASSERT_TRUE(encoded);
    const auto decoded = decode_sacn(encoded->view());
    const auto* page = std::get_if<SacnDiscoveryPage>(&decoded);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cid, TEST_CID);
    EXPECT_EQ(text_of(page->source_name), "Lumivane studio");
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->last_page, c.last_page);
    std::vector<UniverseId> listed;
    for (std::size_t i = 0; i < page->universe_count(); ++i) listed.push_back(page->universe(i));
    EXPECT_EQ(listed, c.universes);
  }
}

// Each page encoded and read back, in order: together they list every universe once.
TEST(SacnEncodeDiscovery, PagesCarryAWholeListOfAnySize) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{512}, std::size_t{513},
                                  std::size_t{1024}, std::size_t{63999}}) {
    SCOPED_TRACE(count);
    const auto universes = universes_from(1, count);
    const auto pages = sacn_discovery_pages(universes);
    ASSERT_EQ(pages.size(), std::max<std::size_t>(1, (count + 511) / 512));
    std::vector<UniverseId> listed;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const auto encoded = encode_sacn_discovery({.cid = TEST_CID,
                                                  .page = static_cast<std::uint8_t>(p),
                                                  .last_page = static_cast<std::uint8_t>(pages.size() - 1),
                                                  .universes = pages[p]});
      ASSERT_TRUE(encoded);
      const auto decoded = decode_sacn(encoded->view());
      const auto& page = std::get<SacnDiscoveryPage>(decoded);
      for (std::size_t i = 0; i < page.universe_count(); ++i) listed.push_back(page.universe(i));
    }
    EXPECT_EQ(listed, universes);
  }
}

TEST(SacnEncodeDiscovery, RefusesAListAReceiverWouldMisread) {
  const struct {
    std::string label;
    std::uint8_t page, last_page;
    std::vector<UniverseId> universes;
  } cases[] = {
      {"out of order", 0, 0, {2, 1}},
      {"repeated", 0, 0, {3, 3}},
      {"universe 0", 0, 0, {0, 1}},
      {"universe 64000", 0, 0, {1, 64000}},
      {"more than a page holds", 0, 1, universes_from(1, SACN_DISCOVERY_MAX_UNIVERSES + 1)},
      {"a page past the last", 2, 1, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(encode_sacn_discovery(
        {.cid = TEST_CID, .page = c.page, .last_page = c.last_page, .universes = c.universes}));
  }
}

TEST(SacnEncodeSync, DecodesBackAndRefusesAnAddressOutOfRange) {
  for (const UniverseId address : {UniverseId{1}, UniverseId{7}, UniverseId{63999}}) {
    SCOPED_TRACE(address);
    const auto encoded = encode_sacn_sync({.cid = TEST_CID, .sequence = 201, .sync_address = address});
    ASSERT_TRUE(encoded);
    const auto decoded = decode_sacn(encoded->view());
    const auto* sync = std::get_if<SacnSyncPacket>(&decoded);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->cid, TEST_CID);
    EXPECT_EQ(sync->sequence, 201);
    EXPECT_EQ(sync->sync_address, address);
  }
  for (const UniverseId address : {UniverseId{0}, UniverseId{64000}, UniverseId{65535}}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(encode_sacn_sync({.cid = TEST_CID, .sync_address = address}));
  }
}

}  // namespace
}  // namespace lumivane
