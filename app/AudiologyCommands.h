#pragma once

class TCli;

// "audiology pta|classify|abr|ecog|normalise": the audiometric calculator, JSON in and JSON out.
void RegisterAudiologyCommands(TCli& cli);
