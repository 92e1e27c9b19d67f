#pragma once

// How a playlist reaches the player: `another` playlist was opened, or the one in use was
// read `again` after its file changed.
enum class Reading { another, again };
