#pragma once

// The typefaces of the page. Each names a role of the design; Type maps it to an installed family.
enum class Face {
    Baskerville,       // upright display type: titles, the masthead name, the player bar title
    BaskervilleItalic, // italic text: headlines, notes, album lines, time words
    CharterRoman,      // labels, numbers, times, button captions (digits of equal width)
    CharterBold,       // the "15" of the jump buttons
    ZapfDingbats,      // the scrubber's pencil
    SystemMono,        // the sample playlist and the trouble screen's file path: DejaVu Sans Mono
};
