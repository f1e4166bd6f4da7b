/*
 * Gives editor actions 16-bit numbers above the character range, so one command path serves both
 * typing and actions. The clipboard and editing handlers switch on these values, and some commands
 * run others by number, as line deletion does. Several numbers are bases for an added index, so
 * their ranges must stay free.
 */
#pragma once
// Editor command numbers. 0..255 type that character; numbers not listed here are
// accepted and do nothing beyond the command frame.
#include <cstdint>

inline constexpr uint16_t mcLeft = 257, mcUp = 258, mcRight = 259, mcDown = 260;
inline constexpr uint16_t mcSelLeft = 265, mcSelUp = 266, mcSelRight = 267, mcSelDown = 268;
inline constexpr uint16_t mcWordLeft = 269, mcWordRight = 270, mcSelWordLeft = 271, mcSelWordRight = 272;
inline constexpr uint16_t mcSelectWord = 273, mcWindowTop = 274, mcWindowBottom = 275;
inline constexpr uint16_t mcPageUp = 276, mcPageDown = 277, mcSelPageUp = 278, mcSelPageDown = 279;
inline constexpr uint16_t mcLineStart = 280, mcLineEnd = 281, mcEditorTop = 282, mcEditorBottom = 283;
inline constexpr uint16_t mcSelLineStart = 284, mcSelLineEnd = 285, mcSelEditorTop = 286,
                          mcSelEditorBottom = 287;
inline constexpr uint16_t mcSelectAll = 288, mcScrollUp = 289, mcScrollDown = 290;
inline constexpr uint16_t mcBreakLine = 357, mcBackspace = 358, mcDelete = 359, mcToggleInsert = 360;
inline constexpr uint16_t mcTab = 361, mcBackTab = 362, mcIndentBlock = 363, mcUnindentBlock = 364;
inline constexpr uint16_t mcDeleteSelection = 367, mcCopy = 368, mcCut = 369, mcPaste = 370;
inline constexpr uint16_t mcDeleteLine = 371, mcDeleteWord = 372;
// Keep these consecutive and in order: the handler passes Command - mcUpperCaseBlock to
// ConvertCase, so toggle gives 375 - 373 = 2.
inline constexpr uint16_t mcUpperCaseBlock = 373, mcLowerCaseBlock = 374, mcToggleCaseBlock = 375;
inline constexpr uint16_t mcUndo = 376, mcRedo = 377, mcBeginCompound = 378, mcEndCompound = 379;
// RunGrouped opens these inside a compound and closes them first, even when a command throws.
inline constexpr uint16_t mcBeginUpdate = 380, mcEndUpdate = 381;
// Bookmark 3 is set by 385 and reached by 395.
inline constexpr uint16_t mcSetBookmark0 = 382, mcGotoBookmark0 = 392;  // ... 9 follow each
inline constexpr uint16_t mcCompleteIdentifier = 402, mcCompleteTemplate = 403;
inline constexpr uint16_t mcRecordMacro = 404, mcPlayMacro = 405;
inline constexpr uint16_t mcSaveBlock = 408, mcInsertBlock = 409;
// Fills 410 to 445, ending just below mcBlockOperation.
inline constexpr uint16_t mcInsertMacro = 410;     // + MacroID 0..35
// Fills 446 to 471, ending just below mcDeleteWordLeft.
inline constexpr uint16_t mcBlockOperation = 446;  // + MacroID 0..25
inline constexpr uint16_t mcDeleteWordLeft = 472, mcScrollPageUp = 473, mcScrollPageDown = 474;
// The first key of a two-key chord in the key map; never executed.
inline constexpr uint16_t mcChordPrefix = 65535;
