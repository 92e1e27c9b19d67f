#pragma once

// What a player keeps between runs: its places, heard marks and speed (in the home folder), or
// nothing, holding them in memory only (tests and the self-check keep nothing of the user's).
enum class Keeping { places, nothing };
