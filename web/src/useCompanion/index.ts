// The companion engine's hook. Until the engine arrives the character has no companion view.
export interface CompanionView {
  bubbleText: string | null;
}

export function useCompanion(): CompanionView | null {
  return null;
}
