#pragma once
// The 190-byte stored-message header of a *.msg file and its attribute word.

#include <cstddef>
#include <cstdint>

#include "msgbase/msg_base.h"

constexpr size_t kFidoHeaderSize = 190;

// Offsets of the fields the base itself looks at.
constexpr size_t kFidoToOffset = 36;
constexpr size_t kFidoAttributeOffset = 186;

// Bits of the stored attribute word.
constexpr uint16_t kFidoWordReceived = 0x0004;
constexpr uint16_t kFidoWordSent = 0x0008;
constexpr uint16_t kFidoWordLocal = 0x0100;

uint32_t fidoWordToAttributes(uint16_t word);
// Attributes without a bit in the stored word are dropped.
uint16_t attributesToFidoWord(uint32_t attributes);

// Fills the header fields of a cleared header from the stored record (names and
// subject up to their NUL, the date text, addresses without zone and point,
// arrival stamp raw, attributes, reply links).
void decodeFidoHeader(const uint8_t* raw, MsgHeader& header);
// Builds the stored record from header; the date text comes from `written`,
// the date-written stamp is zero and the arrival time keeps no seconds.
void encodeFidoHeader(const MsgHeader& header, uint8_t* raw);
