// Served by the prompt-texts build plugin (web/promptTexts.ts) from the back end's data files.
declare module 'virtual:prompt-texts' {
  export const SYSTEM_PROMPT_AUTO_DIRECT: string;
  export const SYSTEM_PROMPT_AUTO_DEEP: string;
  export const SYSTEM_PROMPT_ROLE_DIRECT: string;
  export const SYSTEM_PROMPT_ROLE_DEEP: string;
  export const SYSTEM_PROMPT_IMAGE_DIRECT: string;
  export const SYSTEM_PROMPT_IMAGE_DEEP: string;
  export const SYSTEM_PROMPT_VIDEO_DIRECT: string;
  export const SYSTEM_PROMPT_VIDEO_DEEP: string;
  export const PROTOCOL_APPENDIX_EN: string;
  export const PROTOCOL_APPENDIX_ZH: string;
  export const kProofreadMarkers: string[];
  export const kStyleMarkers: string[];
  export const kSelfCorrectionZh: string[];
  export const kSelfCorrectionEn: string[];
  export const kStackTraceMarkers: string[];
  /** heading, sentence, closing, separator */
  export const kPreservedConstraintsEn: [string, string, string, string];
  export const kPreservedConstraintsZh: [string, string, string, string];
  export const kBuiltinProviderBaseUrl: string;
  export const kDefaultModel: string;
}
