#pragma once

// Whether an audio engine is heard. A muted engine still plays, ends and reports time as it
// would aloud (tests and the self-check play muted).
enum class Sound { audible, muted };
